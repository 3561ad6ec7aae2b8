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

// A handle to one thread. The priority is recorded on the thread's record
// only: the operating system's scheduling of the thread never changes (the
// threads we describe belong to the host interpreter).
class ThreadObject : public KernelObject {
public:
    explicit ThreadObject(uint32_t threadId);
    uint32_t getThreadId() const { return threadId; }

private:
    uint32_t threadId;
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
