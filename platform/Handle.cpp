/*
 * Handle operations over KernelObject. closeHandle lowers an atomic handle count and
 * duplicateHandle raises it; the object is deleted when the count drops from 1. Null, the invalid
 * value and the pseudo handle are refused, except that duplicating the pseudo handle makes a new
 * ThreadObject.
 */
#include "platform/Handle.h"

#include "platform/ThreadHandle.h"

namespace QVPlatform {

KernelObject::KernelObject(std::string name) : name(std::move(name)) {}

KernelObject::~KernelObject() = default;

// Object kinds that do not override wait fail every wait.
WaitResult KernelObject::wait(uint32_t) { return WaitFailed; }

bool isPseudoHandle(Handle h) { return h == currentThreadPseudoHandle(); }

static bool isObject(Handle h)
{
    return h != nullptr && h != invalidHandle() && !isPseudoHandle(h);
}

bool closeHandle(Handle h)
{
    if (!isObject(h))
        return false;
    // fetch_sub returns the old count, so 1 means this was the last handle; acq_rel orders earlier
    // uses before the delete.
    if (h->handles.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete h;
    return true;
}

Handle duplicateHandle(Handle h)
{
    if (isPseudoHandle(h))
        return new ThreadObject();
    if (!isObject(h))
        return nullptr;
    h->handles.fetch_add(1, std::memory_order_relaxed);
    return h;
}

WaitResult waitForSingleObject(Handle h, uint32_t timeoutMs, bool)
{
    // Nothing queues asynchronous calls to our threads, so an alertable wait
    // never ends early.
    if (!isObject(h))
        return WaitFailed;
    return h->wait(timeoutMs);
}

std::string getObjectName(Handle h)
{
    return isObject(h) ? h->getName() : std::string();
}

}  // namespace QVPlatform
