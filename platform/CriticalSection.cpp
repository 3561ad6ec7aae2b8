/*
 * Builds a re-entrant lock on std::mutex. The atomic owner id tells whether the caller already
 * holds it: a repeat enter only raises the recursion count, and the mutex is unlocked only when
 * leave brings that count back to zero. Relaxed loads are enough because each thread only compares
 * the owner against its own id.
 */
#include "platform/CriticalSection.h"

#include "platform/ThreadId.h"

namespace QVPlatform {

CriticalSection::CriticalSection(uint32_t spinCount) : spinCount(spinCount) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::enter()
{
    const uint32_t self = currentThreadId();
    if (ownerId.load(std::memory_order_relaxed) == self) {
        ++recursion;
        return;
    }
    bool taken = false;
    // Tries without blocking up to spinCount times; a spin count of 0 goes straight to the
    // blocking lock.
    for (uint32_t i = 0; i < spinCount && !taken; ++i)
        taken = mutex.try_lock();
    if (!taken)
        mutex.lock();
    ownerId.store(self, std::memory_order_relaxed);
    recursion = 1;
}

bool CriticalSection::tryEnter()
{
    const uint32_t self = currentThreadId();
    if (ownerId.load(std::memory_order_relaxed) == self) {
        ++recursion;
        return true;
    }
    if (!mutex.try_lock())
        return false;
    ownerId.store(self, std::memory_order_relaxed);
    recursion = 1;
    return true;
}

bool CriticalSection::leave()
{
    if (ownerId.load(std::memory_order_relaxed) != currentThreadId())
        return false;
    // With three nested enters, only the third leave reaches zero. The owner is cleared before the
    // unlock so this thread cannot later see itself as the owner.
    if (--recursion == 0) {
        ownerId.store(0, std::memory_order_relaxed);
        mutex.unlock();
    }
    return true;
}

bool CriticalSection::isHeldByCurrentThread() const
{
    return ownerId.load(std::memory_order_relaxed) == currentThreadId();
}

}  // namespace QVPlatform
