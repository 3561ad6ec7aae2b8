/*
 * Mutex kernel object whose owner id and recursion count are guarded by an internal std::mutex.
 * Waiting takes it, release gives it up, and the condition variable wakes one waiter when the
 * count returns to zero.
 */
#include "platform/KernelMutex.h"

#include "platform/ThreadId.h"
#include "platform/WaitDeadline.h"

namespace QVPlatform {

KernelMutex::KernelMutex(bool initialOwner, std::string name) : KernelObject(std::move(name))
{
    if (initialOwner) {
        ownerId = currentThreadId();
        recursion = 1;
    }
}

bool KernelMutex::release()
{
    std::lock_guard<std::mutex> hold(mutex);
    // Refused, with nothing changed, when the mutex is unowned or held by another thread.
    if (recursion == 0 || ownerId != currentThreadId())
        return false;
    if (--recursion == 0) {
        ownerId = 0;
        changed.notify_one();
    }
    return true;
}

WaitResult KernelMutex::wait(uint32_t timeoutMs)
{
    const uint32_t self = currentThreadId();
    std::unique_lock<std::mutex> hold(mutex);
    WaitResult result = waitUntilReady(changed, hold, timeoutMs,
                                       [&] { return recursion == 0 || ownerId == self; });
    if (result == WaitObject0) {
        ownerId = self;
        ++recursion;
    }
    return result;
}

Handle createMutex(bool initialOwner, const std::string& name)
{
    return new KernelMutex(initialOwner, name);
}

bool releaseMutex(Handle h)
{
    auto* m = objectOf<KernelMutex>(h);
    return m != nullptr && m->release();
}

}  // namespace QVPlatform
