#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "util/LogEvent.h"

namespace QVS {

class LogEventListener {
public:
    virtual ~LogEventListener();
    virtual void handleEvent(LogEvent& event) = 0;
};

// Process-wide hand-off of log events to the host's listeners. Listeners are
// called under the dispatch lock, one event at a time across all threads.
class LogEventDispatcher {
public:
    // Receives the alert for kind-1 events titled exactly "CORBA": message
    // text and caption. Nothing pops up here; the default hook does nothing.
    using AlertHook = void (*)(const std::u16string& text, const std::u16string& caption);

    virtual ~LogEventDispatcher();

    static LogEventDispatcher* instance();

    void dispatch(LogEvent& event);
    int32_t getFlags() const;
    std::array<std::u16string, 4> environmentCopy() const;

    // For a host; the module itself never calls them.
    void addListener(LogEventListener* listener);
    void removeListener(LogEventListener* listener);
    void setFlags(int32_t flags);
    void setEnvironment(int index, const std::u16string& text);
    static void setAlertHook(AlertHook hook);

private:
    LogEventDispatcher();

    std::vector<LogEventListener*> listeners;  // not owned
    std::u16string environment[4];
    int32_t flags = 0;
};

// A size that fits 32 bits is returned unchanged; a larger one is reported
// as a log event and cut to its low 32 bits.
uint32_t checkedSizeToInt(uint64_t size);

}  // namespace QVS
