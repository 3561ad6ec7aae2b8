#include "platform/ThreadHandle.h"

#include <mutex>
#include <unordered_map>

#include "platform/ThreadId.h"

namespace QVPlatform {

namespace {

// Recorded priorities by thread id, shared by every handle of a thread.
struct PriorityTable {
    std::mutex mutex;
    std::unordered_map<uint32_t, int32_t> byThread;
};

PriorityTable& priorities()
{
    static PriorityTable* table = new PriorityTable;  // lives to process end
    return *table;
}

bool isValidPriority(int32_t p)
{
    return p == PriorityIdle || p == PriorityTimeCritical || (p >= PriorityLowest && p <= PriorityHighest);
}

}  // namespace

ThreadObject::ThreadObject(uint32_t threadId) : KernelObject(std::string()), threadId(threadId) {}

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
    const uint32_t id = getThreadId(h);
    if (ok != nullptr)
        *ok = id != 0;
    if (id == 0)
        return PriorityNormal;
    PriorityTable& table = priorities();
    std::lock_guard<std::mutex> hold(table.mutex);
    auto it = table.byThread.find(id);
    return it == table.byThread.end() ? PriorityNormal : it->second;
}

bool setThreadPriority(Handle h, int32_t priority)
{
    const uint32_t id = getThreadId(h);
    if (id == 0 || !isValidPriority(priority))
        return false;
    PriorityTable& table = priorities();
    std::lock_guard<std::mutex> hold(table.mutex);
    table.byThread[id] = priority;
    return true;
}

}  // namespace QVPlatform
