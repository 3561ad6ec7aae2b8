#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Handle.h"

namespace QVPlatform {

class Semaphore : public KernelObject {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount, std::string name);
    // Adds count; refused (false, nothing changed) when the count would pass
    // the maximum or count is not positive.
    bool release(int32_t count, int32_t* previousCount);
    int32_t getCount();
    WaitResult wait(uint32_t timeoutMs) override;

private:
    std::mutex mutex;
    std::condition_variable changed;
    int32_t count;
    int32_t maximum;
};

// Null when the counts are inconsistent (negative, or initial above maximum).
Handle createSemaphore(int32_t initialCount, int32_t maximumCount,
                       const std::string& name = std::string());
bool releaseSemaphore(Handle h, int32_t count, int32_t* previousCount = nullptr);

}  // namespace QVPlatform
