#pragma once

#include <cstdint>

#include "platform/CriticalSection.h"
#include "platform/Handle.h"

namespace QVS {

class Monitor;
class MonitorLock;
class Mutex;
class RecursiveMutex;

// Holds a lock from construction to destruction and releases it according to
// the kind of lock it was built over. Owns nothing; stack objects that nest.
class Guard {
public:
    explicit Guard(Monitor& monitor);                     // kind 0: enter / exit
    explicit Guard(QVPlatform::CriticalSection& section); // kind 1
    explicit Guard(Mutex& mutex);                         // kind 1, its section
    explicit Guard(RecursiveMutex& mutex);                // kind 2: acquire / release
    // Kind 3. Inside MonitorLock, guard the monitor with
    // Guard(static_cast<Monitor&>(*this)).
    explicit Guard(MonitorLock& lock);
    explicit Guard(QVPlatform::Handle& mutexHandle);      // kind 4: waits on the mutex
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    int32_t getLockKind() const { return lockKind; }

private:
    int32_t lockKind;
    Monitor* monitor = nullptr;
    QVPlatform::CriticalSection* section = nullptr;
    RecursiveMutex* recursiveMutex = nullptr;
    MonitorLock* monitorLock = nullptr;
    QVPlatform::Handle* mutexHandle = nullptr;
};

// Releases a mutex object the caller holds; false when it holds none.
bool releaseMutex(QVPlatform::Handle* handle);

}  // namespace QVS
