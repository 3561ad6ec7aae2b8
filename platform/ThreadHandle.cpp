#include "platform/ThreadHandle.h"

#include <atomic>
#include <new>

#include "platform/ThreadId.h"
#include "platform/ThreadLocal.h"

namespace QVPlatform {

struct ThreadRecord {
    std::atomic<int32_t> priority{PriorityNormal};
    std::atomic<int32_t> holders{1};
};

namespace {

void releaseRecord(void* value)
{
    auto* record = static_cast<ThreadRecord*>(value);
    if (record != nullptr && record->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete record;
}

// Holds each thread's own reference to its record, given up when the thread
// ends. Made on first use.
TlsIndex recordSlot()
{
    static const TlsIndex slot = tlsAlloc(releaseRecord);
    return slot;
}

// The calling thread's record, made when `make` is set and it has none yet.
ThreadRecord* recordOfCallingThread(bool make)
{
    const TlsIndex slot = recordSlot();
    auto* record = static_cast<ThreadRecord*>(tlsGetValue(slot));
    if (record == nullptr && make) {
        record = new (std::nothrow) ThreadRecord;
        if (record != nullptr && !tlsSetValue(slot, record)) {
            delete record;
            record = nullptr;
        }
    }
    return record;
}

// The record behind a thread handle; null for a handle that is not a
// thread's, and for the calling thread's pseudo handle before anything was
// recorded unless `make` is set.
ThreadRecord* recordOf(Handle h, bool make)
{
    if (isPseudoHandle(h))
        return recordOfCallingThread(make);
    auto* thread = objectOf<ThreadObject>(h);
    return thread != nullptr ? thread->getRecord() : nullptr;
}

bool isValidPriority(int32_t p)
{
    return p == PriorityIdle || p == PriorityTimeCritical || (p >= PriorityLowest && p <= PriorityHighest);
}

}  // namespace

ThreadObject::ThreadObject()
    : KernelObject(std::string()), threadId(currentThreadId()), record(recordOfCallingThread(true))
{
    if (record != nullptr)
        record->holders.fetch_add(1, std::memory_order_relaxed);
}

ThreadObject::~ThreadObject() { releaseRecord(record); }

Handle getCurrentThread() { return currentThreadPseudoHandle(); }

uint32_t getThreadId(Handle h)
{
    if (isPseudoHandle(h))
        return currentThreadId();
    auto* thread = objectOf<ThreadObject>(h);
    return thread != nullptr ? thread->getThreadId() : 0;
}

int32_t getThreadPriority(Handle h, bool* ok)
{
    const bool isThread = getThreadId(h) != 0;
    if (ok != nullptr)
        *ok = isThread;
    const ThreadRecord* record = isThread ? recordOf(h, false) : nullptr;
    return record != nullptr ? record->priority.load(std::memory_order_relaxed) : PriorityNormal;
}

bool setThreadPriority(Handle h, int32_t priority)
{
    if (getThreadId(h) == 0 || !isValidPriority(priority))
        return false;
    ThreadRecord* record = recordOf(h, true);
    if (record == nullptr)
        return false;
    record->priority.store(priority, std::memory_order_relaxed);
    return true;
}

}  // namespace QVPlatform
