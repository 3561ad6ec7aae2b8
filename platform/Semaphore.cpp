/*
 * Counting semaphore kernel object: a mutex guards the count. Each successful wait lowers the
 * count by one, and release raises it up to the maximum. A condition variable wakes waiters when
 * units are added.
 */
#include "platform/Semaphore.h"

#include "platform/WaitDeadline.h"

namespace QVPlatform {

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount, std::string name)
    : KernelObject(std::move(name)), count(initialCount), maximum(maximumCount)
{
}

bool Semaphore::release(int32_t n, int32_t* previousCount)
{
    std::lock_guard<std::mutex> hold(mutex);
    // Written as n > maximum - count, not count + n > maximum, so the check cannot overflow. With
    // maximum 5 and count 3, release(2) passes and release(3) is refused.
    if (n <= 0 || n > maximum - count)
        return false;
    if (previousCount != nullptr)
        *previousCount = count;
    count += n;
    // One unit can satisfy at most one waiter. For more, every waiter is woken, and any beyond the
    // new count find it zero again.
    if (n == 1)
        changed.notify_one();
    else
        changed.notify_all();
    return true;
}

int32_t Semaphore::getCount()
{
    std::lock_guard<std::mutex> hold(mutex);
    return count;
}

WaitResult Semaphore::wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> hold(mutex);
    WaitResult result = waitUntilReady(changed, hold, timeoutMs, [this] { return count > 0; });
    if (result == WaitObject0)
        --count;
    return result;
}

Handle createSemaphore(int32_t initialCount, int32_t maximumCount, const std::string& name)
{
    // A maximum of 0 is refused, so every semaphore can hold at least one unit.
    if (initialCount < 0 || maximumCount <= 0 || initialCount > maximumCount)
        return nullptr;
    return new Semaphore(initialCount, maximumCount, name);
}

bool releaseSemaphore(Handle h, int32_t count, int32_t* previousCount)
{
    auto* semaphore = objectOf<Semaphore>(h);
    return semaphore != nullptr && semaphore->release(count, previousCount);
}

}  // namespace QVPlatform
