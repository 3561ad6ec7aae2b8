/*
 * Keeps one process-wide dispatcher and one lock, each created on first use through
 * createSingleton, which is given a cleanup entry and a destroy function. The listener list, flags
 * and environment are all guarded by that single lock. dispatch calls every listener while holding
 * it, so events reach listeners one at a time. The alert hook is an atomic function pointer that
 * is read before the lock is taken. checkedSizeToInt reports 32-bit truncation through this
 * dispatcher.
 */
#include "util/LogEventDispatcher.h"

#include <algorithm>
#include <atomic>

#include "platform/CriticalSection.h"
#include "threads/Guard.h"
#include "threads/Thread.h"
#include "util/Initialize.h"
#include "util/StringUtils.h"

namespace QVS {

namespace {

std::atomic<LogEventDispatcher*> dispatcherSlot{nullptr};
CleanupEntry dispatcherEntry;
std::atomic<QVPlatform::CriticalSection*> lockSlot{nullptr};
CleanupEntry lockEntry;

// Both destroy functions clear the slot before deleting, so the slot never keeps a deleted
// pointer.
void destroyDispatcher() { delete dispatcherSlot.exchange(nullptr); }
void destroyLock() { delete lockSlot.exchange(nullptr); }

QVPlatform::CriticalSection& dispatchLock() {
    // The fast path needs no lock; initialize() runs before the first creation.
    if (QVPlatform::CriticalSection* lock = lockSlot.load(std::memory_order_acquire)) return *lock;
    initialize();
    return *createSingleton(lockSlot, lockEntry, destroyLock, [] { return new QVPlatform::CriticalSection(0); });
}

void ignoreAlert(const std::u16string&, const std::u16string&) {}

std::atomic<LogEventDispatcher::AlertHook>& alertHook() {
    // A function-local static holds the do-nothing default before any setAlertHook call.
    static std::atomic<LogEventDispatcher::AlertHook> hook{&ignoreAlert};
    return hook;
}

}  // namespace

LogEventListener::~LogEventListener() = default;

LogEventDispatcher::LogEventDispatcher() = default;

LogEventDispatcher::~LogEventDispatcher() = default;

LogEventDispatcher* LogEventDispatcher::instance() {
    if (LogEventDispatcher* current = dispatcherSlot.load(std::memory_order_acquire)) return current;
    initialize();
    return createSingleton(dispatcherSlot, dispatcherEntry, destroyDispatcher,
                           [] { return new LogEventDispatcher(); });
}

void LogEventDispatcher::dispatch(LogEvent& event) {
    // Events built from an exception have the title "category:name", so only plain events with
    // category "CORBA" reach the hook. The hook runs outside the lock.
    if (event.kind == 1 && event.getTitle() == u"CORBA") alertHook().load()(event.text, event.getTitle());
    Guard guard(dispatchLock());
    for (LogEventListener* listener : listeners) listener->handleEvent(event);
}

int32_t LogEventDispatcher::getFlags() const { return flags; }

std::array<std::u16string, 4> LogEventDispatcher::environmentCopy() const {
    // Copying under the lock keeps a concurrent setEnvironment from tearing a string.
    Guard guard(dispatchLock());
    return {environment[0], environment[1], environment[2], environment[3]};
}

void LogEventDispatcher::addListener(LogEventListener* listener) {
    Guard guard(dispatchLock());
    listeners.push_back(listener);
}

void LogEventDispatcher::removeListener(LogEventListener* listener) {
    Guard guard(dispatchLock());
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    // Removes only the first match; a listener added twice stays registered once.
    if (found != listeners.end()) listeners.erase(found);
}

void LogEventDispatcher::setFlags(int32_t value) {
    Guard guard(dispatchLock());
    flags = value;
}

void LogEventDispatcher::setEnvironment(int index, const std::u16string& text) {
    // Indexes outside 0 to 3 are ignored.
    if (index < 0 || index >= 4) return;
    Guard guard(dispatchLock());
    environment[index] = text;
}

// A null hook restores the default, so dispatch never calls through a null pointer.
void LogEventDispatcher::setAlertHook(AlertHook hook) { alertHook().store(hook != nullptr ? hook : &ignoreAlert); }

uint32_t checkedSizeToInt(uint64_t size) {
    // For example, 0x100000005 is reported and returns 5.
    if (size <= 0xFFFFFFFFu) return static_cast<uint32_t>(size);
    std::string text = "Loss of data when converting size_t to int\n";
    if (Thread* thread = Thread::current()) text += thread->describe();
    text += "\n";
    LogEventDispatcher* dispatcher = LogEventDispatcher::instance();
    // Passing the dispatcher's flags lets the host's 0x02 and 0x04 choices apply to this event.
    LogEvent event(1, 256, 1, u"Osmira Prepress (cast size_t)", toWide(text), dispatcher->getFlags(),
                   "util/inc/Utils", 50);
    dispatcher->dispatch(event);
    return static_cast<uint32_t>(size);
}

}  // namespace QVS
