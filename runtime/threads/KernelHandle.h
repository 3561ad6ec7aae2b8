#pragma once

#include <cstdint>
#include <string>

#include "platform/Handle.h"

namespace QVS {

// Owner of one kernel object handle and of the pool number in its name.
// Empty: number 0, handle invalid.
class KernelHandle {
public:
    KernelHandle();
    ~KernelHandle();
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;

    // Manual-reset event, not signalled. With a site text it takes a pool
    // number and a name; without one it stays unnamed with number 0.
    void createEvent(const char* siteText);
    // Counting semaphore, always named ("unknown" stands for a missing site).
    void createSemaphore(const char* siteText, int32_t initialCount, int32_t maximumCount);
    // Closes the handle, then gives the number back to the pool.
    void release();

    uint32_t getNumber() const { return number; }
    QVPlatform::Handle getHandle() const { return handle; }

private:
    uint32_t number = 0;
    QVPlatform::Handle handle;
};

// The process-wide pool of kernel-object numbers: given-back numbers are
// reused oldest first, else the counter (from 1) hands out the next.
// Taking a number may throw std::bad_alloc; giving one back (only numbers
// the pool handed out) never allocates and never throws.
uint32_t nextKernelObjectNumber();
void releaseKernelObjectNumber(uint32_t number);

// "<process>-<thread>-<number>-<site>": site is the site text after its last
// backslash, or "unknown" when there is none.
std::string formatKernelObjectName(uint32_t processId, uint32_t threadId, uint32_t number,
                                   const char* siteText);
// The same for the calling thread of this process.
std::string kernelObjectName(uint32_t number, const char* siteText);

}  // namespace QVS
