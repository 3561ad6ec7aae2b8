#include "platform/ThreadId.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace QVPlatform {

namespace {

// Both ids are asked for on every lock operation, so they are kept; 0 until
// read. A forked child is another process whose one thread has another id:
// it must not go on with its parent's, or it would take another thread's
// locks for its own.
thread_local uint32_t threadIdKept = 0;
std::atomic<uint32_t> processIdKept{0};

void forgetIdsInChild()
{
    // Runs on the child's only thread, the one that forked.
    threadIdKept = 0;
    processIdKept.store(0, std::memory_order_relaxed);
}

// Before the first id is kept, so that no child can inherit one unnoticed.
void forgetIdsOnFork()
{
    static const bool registered = ::pthread_atfork(nullptr, nullptr, forgetIdsInChild) == 0;
    (void)registered;
}

}  // namespace

uint32_t currentThreadId()
{
    uint32_t id = threadIdKept;
    if (id == 0) {
        forgetIdsOnFork();
        id = threadIdKept = static_cast<uint32_t>(::syscall(SYS_gettid));
    }
    return id;
}

uint32_t currentProcessId()
{
    uint32_t id = processIdKept.load(std::memory_order_relaxed);
    if (id == 0) {
        forgetIdsOnFork();
        id = static_cast<uint32_t>(::getpid());
        processIdKept.store(id, std::memory_order_relaxed);
    }
    return id;
}

}  // namespace QVPlatform
