#include "threads/RecursiveMutex.h"

#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"

namespace QVS {

RecursiveMutex::RecursiveMutex(uint32_t spinCount) : stateLock(spinCount), holdLock(spinCount) {}

RecursiveMutex::~RecursiveMutex() = default;

// No path takes holdLock while it holds stateLock: the owner holds holdLock
// whenever it enters stateLock (to give up its last hold, say), so the
// reverse order anywhere would close a cycle of lock order with it.

void RecursiveMutex::acquire(int32_t n)
{
    if (n < 1)
        return;
    const uint32_t self = QVPlatform::currentThreadId();
    stateLock.enter();
    const bool reentered = holdCount > 0 && ownerId == self;
    if (reentered)
        holdCount += n;
    stateLock.leave();
    if (reentered)
        return;
    // Blocks until the owner's last release; whichever waiter the lock lets
    // in first becomes the owner.
    holdLock.enter();
    stateLock.enter();
    holdCount = n;
    ownerId = self;
    ownerHandle = QVPlatform::getCurrentThread();
    stateLock.leave();
}

void RecursiveMutex::release()
{
    stateLock.enter();
    const bool last = holdCount > 0 && ownerId == QVPlatform::currentThreadId() && --holdCount == 0;
    if (last) {
        ownerId = 0;
        ownerHandle = nullptr;
    }
    stateLock.leave();
    if (last)
        holdLock.leave();
}

int32_t RecursiveMutex::releaseAll()
{
    int32_t held = 0;
    stateLock.enter();
    if (holdCount > 0 && ownerId == QVPlatform::currentThreadId()) {
        held = holdCount;
        holdCount = 0;
        ownerId = 0;
        ownerHandle = nullptr;
    }
    stateLock.leave();
    if (held > 0)
        holdLock.leave();  // the owner entered it once, at its first hold
    return held;
}

uint32_t RecursiveMutex::getOwnerId()
{
    stateLock.enter();
    const uint32_t id = ownerId;
    stateLock.leave();
    return id;
}

int32_t RecursiveMutex::getHoldCount()
{
    stateLock.enter();
    const int32_t n = holdCount;
    stateLock.leave();
    return n;
}

}  // namespace QVS
