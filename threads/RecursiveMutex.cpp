/*
 * Builds a recursive lock from two locks. stateLock guards holdCount, ownerId and ownerHandle,
 * while holdLock stays entered by the owning thread for as long as holdCount is positive. acquire
 * adds n holds for the owner, or waits on holdLock and retries. release drops one hold and
 * releaseAll drops every hold; each acts only for the owner and leaves holdLock when the count
 * reaches zero.
 */
#include "threads/RecursiveMutex.h"

#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"

namespace QVS {

RecursiveMutex::RecursiveMutex(uint32_t spinCount) : stateLock(spinCount), holdLock(spinCount) {}

RecursiveMutex::~RecursiveMutex() = default;

void RecursiveMutex::acquire(int32_t n)
{
    // A count below one takes nothing and never waits.
    if (n < 1)
        return;
    const uint32_t self = QVPlatform::currentThreadId();
    for (;;) {
        bool taken = false;
        stateLock.enter();
        if (holdCount == 0) {
            holdCount = n;
            ownerId = self;
            ownerHandle = QVPlatform::getCurrentThread();
            // Entering holdLock is what makes other threads block until the last release.
            holdLock.enter();
            taken = true;
        } else if (ownerId == self) {
            holdCount += n;
            taken = true;
        }
        stateLock.leave();
        if (taken)
            return;
        // Blocks until the owner's last release; no queue, the first thread
        // back at the state check wins.
        holdLock.enter();
        holdLock.leave();
    }
}

void RecursiveMutex::release()
{
    stateLock.enter();
    // A call from a thread that does not own the mutex, or when nothing is held, changes nothing.
    if (holdCount > 0 && ownerId == QVPlatform::currentThreadId() && --holdCount == 0) {
        ownerId = 0;
        ownerHandle = nullptr;
        holdLock.leave();
    }
    stateLock.leave();
}

int32_t RecursiveMutex::releaseAll()
{
    int32_t held = 0;
    stateLock.enter();
    // Returns the number of holds dropped, or zero when the caller is not the owner.
    if (holdCount > 0 && ownerId == QVPlatform::currentThreadId()) {
        held = holdCount;
        holdCount = 0;
        ownerId = 0;
        ownerHandle = nullptr;
        holdLock.leave();  // the owner entered it once, at its first hold
    }
    stateLock.leave();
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
