/*
 * Event object: a flag guarded by a mutex, with a condition variable that wakes waiters on set. A
 * manual-reset event stays signalled until reset and wakes every waiter. An auto-reset one wakes
 * one waiter, and that waiter's successful wait clears the flag again.
 */
#include "platform/Event.h"

#include "platform/WaitDeadline.h"

namespace QVPlatform {

Event::Event(bool manualReset, bool initialState, std::string name)
    : KernelObject(std::move(name)), manualReset(manualReset), signalled(initialState)
{
}

void Event::set()
{
    std::lock_guard<std::mutex> hold(mutex);
    signalled = true;
    if (manualReset)
        changed.notify_all();
    else
        changed.notify_one();
}

void Event::reset()
{
    std::lock_guard<std::mutex> hold(mutex);
    signalled = false;
}

bool Event::isSet()
{
    std::lock_guard<std::mutex> hold(mutex);
    return signalled;
}

WaitResult Event::wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> hold(mutex);
    WaitResult result = waitUntilReady(changed, hold, timeoutMs, [this] { return signalled; });
    // Clearing under the lock the predicate was checked in means a second waiter woken at the same
    // moment finds the flag already false and keeps waiting.
    if (result == WaitObject0 && !manualReset)
        signalled = false;
    return result;
}

// The returned handle is the object's first; the last closeHandle deletes the object.
Handle createEvent(bool manualReset, bool initialState, const std::string& name)
{
    return new Event(manualReset, initialState, name);
}

bool setEvent(Handle h)
{
    // objectOf gives null for null, the invalid value, the pseudo handle and objects that are not
    // events, which all report false.
    auto* event = objectOf<Event>(h);
    if (event == nullptr)
        return false;
    event->set();
    return true;
}

bool resetEvent(Handle h)
{
    auto* event = objectOf<Event>(h);
    if (event == nullptr)
        return false;
    event->reset();
    return true;
}

}  // namespace QVPlatform
