#pragma once

#include <cstdint>

#include "platform/Handle.h"
#include "threads/MonitorCondition.h"
#include "threads/RecursiveMutex.h"

namespace QVS {

// A re-entrant lock with a condition. Entered and left through QVS::Guard.
class Monitor {
public:
    // siteText names the kernel objects ("dir\\Unit(line)"); null: unnamed.
    explicit Monitor(const char* siteText = nullptr);
    virtual ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void enter();
    // A call by a thread that does not hold the monitor changes nothing.
    void exit();
    // Throws QVS::IllegalMonitorStateException unless the caller holds the
    // monitor.
    void notifyAll();
    // Releases the monitor, sleeps until notifyAll or the time runs out, then
    // holds it again as before. The caller must hold it (else
    // QVS::IllegalMonitorStateException). False on timeout; like any
    // condition, it may wake without a notification: recheck the state.
    bool wait(uint32_t timeoutMs = QVPlatform::Infinite);
    void checkOwner(const char16_t* operation);

    RecursiveMutex& getMutex() { return mutex; }
    MonitorCondition& getCondition() { return condition; }

private:
    RecursiveMutex mutex;
    MonitorCondition condition;
};

}  // namespace QVS
