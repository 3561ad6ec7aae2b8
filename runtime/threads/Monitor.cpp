/*
 * Joins a recursive mutex to a condition that releases and retakes that mutex. enter and exit map
 * straight onto the mutex, while wait and notifyAll first check that the calling thread owns it.
 */
#include "threads/Monitor.h"

#include "platform/ThreadId.h"
#include "util/Exceptions.h"

namespace QVS {

// The mutex is declared before the condition, so it is already built when the condition binds to
// it.
Monitor::Monitor(const char* siteText) : mutex(0), condition(mutex, siteText) {}

Monitor::~Monitor() = default;

void Monitor::enter() { mutex.acquire(); }

void Monitor::exit() { mutex.release(); }

void Monitor::notifyAll()
{
    checkOwner(u"notifyAll");
    condition.broadcast();
}

bool Monitor::wait(uint32_t timeoutMs)
{
    checkOwner(u"wait");
    return condition.wait(timeoutMs);
}

void Monitor::checkOwner(const char16_t* operation)
{
    if (mutex.getOwnerId() == QVPlatform::currentThreadId())
        return;
    std::u16string text = u"Monitor::";
    text += operation;
    text += u" Thread: ";
    text += u" doesn't own mutex.  Owner: ";
    throw IllegalMonitorStateException(text);
}

}  // namespace QVS
