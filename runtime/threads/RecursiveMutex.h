#pragma once

#include <cstdint>

#include "platform/CriticalSection.h"
#include "platform/Handle.h"

namespace QVS {

// A re-entrant lock that knows its owner. holdLock is held by the owner for
// as long as it holds the lock; other threads block on it. stateLock guards
// the fields; no thread takes holdLock while it holds stateLock.
class RecursiveMutex {
public:
    explicit RecursiveMutex(uint32_t spinCount = 0);
    ~RecursiveMutex();
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // Takes the lock n times at once (n >= 1).
    void acquire(int32_t n = 1);
    // Gives up one hold. A call by a thread that does not hold the lock
    // changes nothing.
    void release();

    // Gives up every hold of the calling thread; returns how many it had
    // (0 when it held none), for handing back to acquire(n).
    int32_t releaseAll();

    uint32_t getOwnerId();
    int32_t getHoldCount();

private:
    int32_t holdCount = 0;
    uint32_t ownerId = 0;
    QVPlatform::Handle ownerHandle = nullptr;  // recorded only
    QVPlatform::CriticalSection stateLock;
    QVPlatform::CriticalSection holdLock;
};

}  // namespace QVS
