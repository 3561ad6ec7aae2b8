#pragma once

#include <cstdint>

#include "platform/Handle.h"

namespace QVPlatform {

// Scheduling priorities as the runtime names them.
enum ThreadPriority : int32_t {
    PriorityIdle = -15,
    PriorityLowest = -2,
    PriorityBelowNormal = -1,
    PriorityNormal = 0,
    PriorityAboveNormal = 1,
    PriorityHighest = 2,
    PriorityTimeCritical = 15,
};

// What one thread's handles share: its recorded priority. The operating
// system's scheduling of the thread never changes (the threads we describe
// belong to the host interpreter). The record lives as long as its thread or
// a handle to it, whichever is longer, so a process that starts threads for
// ever keeps no record of those that ended, and a thread that gets the id of
// one that ended starts afresh.
struct ThreadRecord;

// A real handle to one thread, made on that thread (duplicateHandle of the
// pseudo handle).
class ThreadObject : public KernelObject {
public:
    // A handle to the calling thread.
    ThreadObject();
    ~ThreadObject() override;
    uint32_t getThreadId() const { return threadId; }
    // Null when no record could be made; its priority then reads as normal
    // and cannot be set.
    ThreadRecord* getRecord() const { return record; }

private:
    uint32_t threadId;
    ThreadRecord* record;
};

Handle getCurrentThread();  // the pseudo handle

// The id behind a thread handle (the pseudo handle gives the caller's); 0 when
// the handle is not a thread.
uint32_t getThreadId(Handle h);

// The recorded priority; PriorityNormal for a thread never set.
// ok (when given) is false for a handle that is not a thread.
int32_t getThreadPriority(Handle h, bool* ok = nullptr);
bool setThreadPriority(Handle h, int32_t priority);

}  // namespace QVPlatform
