/*
 * Declares the event kernel object and the handle-level calls that make, set and reset it;
 * waitForSingleObject reaches Event::wait through the KernelObject virtual.
 */
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/Handle.h"

namespace QVPlatform {

class Event : public KernelObject {
public:
    Event(bool manualReset, bool initialState, std::string name);
    void set();
    void reset();
    bool isSet();
    WaitResult wait(uint32_t timeoutMs) override;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset;
    bool signalled;
};

Handle createEvent(bool manualReset, bool initialState, const std::string& name = std::string());
bool setEvent(Handle h);
bool resetEvent(Handle h);

}  // namespace QVPlatform
