/*
 * Each Guard constructor takes its lock and records a kind number. The destructor switches on that
 * number to release the same lock through the one pointer that was set.
 */
#include "threads/Guard.h"

#include "platform/KernelMutex.h"
#include "threads/Monitor.h"
#include "threads/MonitorLock.h"
#include "threads/Mutex.h"
#include "threads/RecursiveMutex.h"

namespace QVS {

Guard::Guard(Monitor& monitor) : lockKind(0), monitor(&monitor) { monitor.enter(); }

Guard::Guard(QVPlatform::CriticalSection& section) : lockKind(1), section(&section)
{
    section.enter();
}

// A Mutex is guarded as kind 1 through its critical section, so the destructor leaves that
// section.
Guard::Guard(Mutex& mutex) : lockKind(1), section(&mutex.getSection()) { section->enter(); }

Guard::Guard(RecursiveMutex& mutex) : lockKind(2), recursiveMutex(&mutex) { mutex.acquire(); }

Guard::Guard(MonitorLock& lock) : lockKind(3), monitorLock(&lock) { lock.acquire(); }

Guard::Guard(QVPlatform::Handle& mutexHandle) : lockKind(4), mutexHandle(&mutexHandle)
{
    // The wait is infinite, so the constructor returns only once the mutex is held.
    QVPlatform::waitForSingleObject(mutexHandle, QVPlatform::Infinite);
}

Guard::~Guard()
{
    switch (lockKind) {
    case 0:
        monitor->exit();
        break;
    case 1:
        section->leave();
        break;
    case 2:
        recursiveMutex->release();
        break;
    case 3:
        // A release that finds no hold has nothing to undo; a destructor must
        // not throw.
        try {
            monitorLock->release();
        } catch (...) {
        }
        break;
    case 4:
        // The result is dropped, because a destructor has nowhere to report a failed release.
        releaseMutex(mutexHandle);
        break;
    }
}

bool releaseMutex(QVPlatform::Handle* handle)
{
    // A null handle gives false without calling the platform.
    return handle != nullptr && QVPlatform::releaseMutex(*handle);
}

}  // namespace QVS
