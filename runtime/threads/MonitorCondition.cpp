#include "threads/MonitorCondition.h"

#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "threads/RecursiveMutex.h"

namespace QVS {

MonitorCondition::MonitorCondition(RecursiveMutex& owner, const char* siteText) : owner(&owner)
{
    // Event first: it takes the lower pool number.
    event.createEvent(siteText);
    semaphore.createSemaphore(siteText, 0, 0x7fffffff);
}

MonitorCondition::~MonitorCondition()
{
    semaphore.release();
    event.release();
}

int32_t MonitorCondition::getWaiters()
{
    lock.enter();
    const int32_t n = waiters;
    lock.leave();
    return n;
}

void MonitorCondition::broadcast()
{
    // The event is reset before notifying is raised, both under lock: a waiter
    // counted here that leaves (woken or timed out) from now on sets the event
    // after the reset, never before it.
    lock.enter();
    const int32_t n = waiters;
    if (n > 0) {
        QVPlatform::resetEvent(event.getHandle());
        notifying = 1;
    }
    lock.leave();
    if (n == 0)
        return;
    QVPlatform::releaseSemaphore(semaphore.getHandle(), n);
    QVPlatform::WaitResult r =
        QVPlatform::waitForSingleObject(event.getHandle(), QVPlatform::Infinite, true);
    if (r == QVPlatform::WaitIoCompletion)
        QVPlatform::waitForSingleObject(event.getHandle(), QVPlatform::Infinite, false);
    lock.enter();
    notifying = 0;
    lock.leave();
}

bool MonitorCondition::wait(uint32_t timeoutMs)
{
    lock.enter();
    ++waiters;
    lock.leave();
    const int32_t holds = owner->releaseAll();
    const QVPlatform::WaitResult r = QVPlatform::waitForSingleObject(semaphore.getHandle(), timeoutMs);
    lock.enter();
    --waiters;
    const bool lastOfBroadcast = notifying != 0 && waiters == 0;
    lock.leave();
    if (lastOfBroadcast)
        QVPlatform::setEvent(event.getHandle());
    owner->acquire(holds);
    return r == QVPlatform::WaitObject0;
}

}  // namespace QVS
