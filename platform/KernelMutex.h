#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Handle.h"

namespace QVPlatform {

// An owned, re-entrant mutex object: waiting on it takes it.
class KernelMutex : public KernelObject {
public:
    KernelMutex(bool initialOwner, std::string name);
    // False when the caller does not own it.
    bool release();
    WaitResult wait(uint32_t timeoutMs) override;

private:
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t ownerId = 0;
    uint32_t recursion = 0;
};

Handle createMutex(bool initialOwner, const std::string& name = std::string());
bool releaseMutex(Handle h);

}  // namespace QVPlatform
