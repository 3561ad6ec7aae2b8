#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "platform/CriticalSection.h"
#include "platform/Handle.h"
#include "threads/KernelHandle.h"
#include "threads/MonitorCondition.h"
#include "threads/RCHandle.h"
#include "threads/RCObject.h"
#include "threads/RecursiveMutex.h"
#include "threads/Runnable.h"

namespace QVS {

class ThreadGroup;

struct ThreadIdentity {
    uint32_t threadId;
    QVPlatform::Handle threadHandle;
};

// The runtime's record of one thread, reachable on that thread through a
// thread-local slot. The runtime starts no threads: it adopts the thread that
// starts it as the main thread of the group "system".
class Thread : public Runnable, public RCObject {
public:
    // adopt: the first thread, which founds the group "system"; otherwise the
    // thread joins the main thread's group. Either way it becomes the calling
    // thread's current thread. The identity's handle is handed over: the
    // object closes it, and so does a construction that throws.
    Thread(const ThreadIdentity& identity, bool adopt);
    // Joins the given group instead of the main thread's.
    Thread(const ThreadIdentity& identity, const RCHandle<ThreadGroup>& group);
    ~Thread() override;

    void run() override;
    virtual void emptyOperation();
    virtual bool isInterrupted();

    // Null on a thread the runtime never adopted, and before initializeThreads.
    static Thread* current();
    static Thread* mainThread();

    ThreadIdentity getIdentity() const;
    RCHandle<ThreadGroup> getThreadGroup() const;
    // 1 to 10.
    int32_t getPriority() const;
    // Throws QVS::IllegalArgumentException("priority out of range") outside 1
    // to 10; capped at the group's maximum.
    void setPriority(int32_t priority);

    // "Thread[<name>,<priority>,<group name>]"
    std::string toString() const;
    // The calling thread's toString() as last prepared (when its Thread was
    // made and whenever its priority is set), for readers that may not
    // allocate: a fault handler. Null on a thread without a Thread.
    static const char* preparedTextOfCurrent();
    // toString, a line break, then one line per frame of the thread's stack;
    // the calling thread's own stack is not written.
    std::string describe() const;

    // The calling thread's identity: its id and a new real handle to it (the
    // receiver closes it, or hands it to a Thread, which closes it).
    static ThreadIdentity identityOfCallingThread();

private:
    void construct(const ThreadIdentity& identity);
    void join(RCHandle<ThreadGroup> group);
    void leaveSlot() noexcept;
    void prepareText();
    friend void releaseThreadResources(Thread* thread);

    struct LocalValue {
        void* value;
        uint64_t count;
        bool owns;
        void (*destroy)(void*);
    };

    int32_t state = 0;
    uint32_t interrupted = 0;
    QVPlatform::CriticalSection lock{0};
    KernelHandle signal307;
    KernelHandle signal308;
    uint32_t threadId = 0;
    QVPlatform::Handle threadHandle = nullptr;
    MonitorCondition condition;
    RecursiveMutex mutex{0};
    QVPlatform::CriticalSection auxLock{0};
    Runnable* target = nullptr;
    RCHandle<ThreadGroup> group;
    std::string name;
    std::map<const void*, LocalValue*> locals;
    // Two buffers, so that a reader never meets one being written.
    char preparedText[2][160] = {};
    std::atomic<int> preparedIndex{0};
    // The alternate signal stack given to the thread, owned here.
    void* alternateStack = nullptr;
};

// Allocates the thread-local slot and adopts the calling thread as the main
// thread. Runs once; later calls do nothing. A thread that has a Thread and
// ends leaves its group and drops the slot's reference.
void initializeThreads();

// Windows-style priorities for the runtime's 1 to 10, and back.
int32_t toSystemPriority(int32_t priority);
int32_t fromSystemPriority(int32_t systemPriority);

}  // namespace QVS
