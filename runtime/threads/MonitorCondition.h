#pragma once

#include <cstdint>

#include "platform/CriticalSection.h"
#include "platform/Handle.h"
#include "threads/KernelHandle.h"

namespace QVS {

class RecursiveMutex;

// The waiting side of a monitor: a counting semaphore on which waiters sleep
// and a manual-reset event by which the last thread woken by a broadcast lets
// the broadcaster go on.
class MonitorCondition {
public:
    MonitorCondition(RecursiveMutex& owner, const char* siteText);
    ~MonitorCondition();
    MonitorCondition(const MonitorCondition&) = delete;
    MonitorCondition& operator=(const MonitorCondition&) = delete;

    // Wakes every thread waiting now and returns once all of them have left
    // the semaphore. The caller holds the owner mutex.
    void broadcast();

    // Called with the owner mutex held: releases all holds, sleeps until a
    // broadcast or the time runs out, then takes the holds back. False on
    // timeout.
    bool wait(uint32_t timeoutMs);

    int32_t getWaiters();
    const KernelHandle& getEvent() const { return event; }
    const KernelHandle& getSemaphore() const { return semaphore; }

private:
    RecursiveMutex* owner;
    int32_t waiters = 0;
    KernelHandle semaphore;
    QVPlatform::CriticalSection lock{0};
    KernelHandle event;
    int32_t notifying = 0;
};

}  // namespace QVS
