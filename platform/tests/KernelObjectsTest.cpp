/*
 * Tests the handle-based synchronisation objects, reference-counted handles, thread handles with
 * recorded priorities, cached thread and process ids across fork, thread-local slots and the
 * affinity mask. Most tests pair the calling thread with a short-lived second thread. A 10 ms
 * sleep makes it likely that the other thread is already blocked before it is signalled. The
 * thread-record test measures heap growth to show that the records do not accumulate.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Event.h"
#include "platform/Handle.h"
#include "platform/KernelMutex.h"
#include "platform/ProcessAffinity.h"
#include "platform/Semaphore.h"
#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"
#include "platform/ThreadLocal.h"
#include "platform/tests/HeapGrowth.h"

using namespace QVPlatform;
using namespace std::chrono_literals;

TEST(Event, ManualResetStaysSetAutoResetWakesOne)
{
    Handle manual = createEvent(true, false, "m");
    // A timeout of 0 polls: an unsignalled event reports WaitTimeout at once.
    EXPECT_EQ(WaitTimeout, waitForSingleObject(manual, 0));
    EXPECT_TRUE(setEvent(manual));
    EXPECT_EQ(WaitObject0, waitForSingleObject(manual, 0));
    // A manual-reset event stays signalled across any number of successful waits until it is
    // reset.
    EXPECT_EQ(WaitObject0, waitForSingleObject(manual, 0));
    EXPECT_TRUE(resetEvent(manual));
    EXPECT_EQ(WaitTimeout, waitForSingleObject(manual, 1));
    EXPECT_EQ("m", getObjectName(manual));

    Handle automatic = createEvent(false, true);
    // An auto-reset event created signalled lets one wait through and then resets itself.
    EXPECT_EQ(WaitObject0, waitForSingleObject(automatic, 0));
    EXPECT_EQ(WaitTimeout, waitForSingleObject(automatic, 0));

    // The waiter may block before or after setEvent. Either way a manual-reset event lets it
    // return WaitObject0.
    std::thread waiter([&] { EXPECT_EQ(WaitObject0, waitForSingleObject(manual, Infinite)); });
    std::this_thread::sleep_for(10ms);
    setEvent(manual);
    waiter.join();
    closeHandle(manual);
    closeHandle(automatic);
}

TEST(Semaphore, CountsWithinItsMaximum)
{
    // An initial count above the maximum, or below zero, gives a null handle.
    EXPECT_EQ(nullptr, createSemaphore(3, 2));
    EXPECT_EQ(nullptr, createSemaphore(-1, 2));
    Handle s = createSemaphore(0, 2, "s");
    int32_t previous = -1;
    // A refused release leaves previous untouched, as the -1 check below confirms. A release of 0
    // is refused as well.
    EXPECT_FALSE(releaseSemaphore(s, 3, &previous));  // past the maximum: refused
    EXPECT_FALSE(releaseSemaphore(s, 0, &previous));
    EXPECT_EQ(-1, previous);
    EXPECT_TRUE(releaseSemaphore(s, 2, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_EQ(WaitObject0, waitForSingleObject(s, 0));
    EXPECT_EQ(WaitObject0, waitForSingleObject(s, 0));
    EXPECT_EQ(WaitTimeout, waitForSingleObject(s, 1));

    std::atomic<int> woken{0};
    std::thread a([&] { woken += waitForSingleObject(s, Infinite) == WaitObject0; });
    std::thread b([&] { woken += waitForSingleObject(s, Infinite) == WaitObject0; });
    std::this_thread::sleep_for(10ms);
    // Both threads are blocked on a count of zero. Releasing 2 wakes each of them once.
    EXPECT_EQ(0, woken.load());
    releaseSemaphore(s, 2);
    a.join();
    b.join();
    EXPECT_EQ(2, woken.load());
    closeHandle(s);
}

TEST(KernelMutex, OwnedAndReentrant)
{
    // The mutex is created owned by this thread, and the wait re-enters it, so the owner now holds
    // it twice and needs two releases.
    Handle m = createMutex(true);
    EXPECT_EQ(WaitObject0, waitForSingleObject(m, 0));  // owner re-enters
    std::thread([&] {
        EXPECT_EQ(WaitTimeout, waitForSingleObject(m, 5));
        EXPECT_FALSE(releaseMutex(m));  // not the owner
    }).join();
    EXPECT_TRUE(releaseMutex(m));
    EXPECT_TRUE(releaseMutex(m));
    // With both holds released, a further release fails.
    EXPECT_FALSE(releaseMutex(m));
    // Once the mutex is fully released, another thread takes it without waiting.
    std::thread([&] {
        EXPECT_EQ(WaitObject0, waitForSingleObject(m, 0));
        EXPECT_TRUE(releaseMutex(m));
    }).join();
    closeHandle(m);
}

namespace {

// Counts its own destruction, so the test can see exactly when the last close deletes the object.
struct Tracked : KernelObject {
    explicit Tracked(int& deleted) : KernelObject("t"), deleted(deleted) {}
    ~Tracked() override { ++deleted; }
    int& deleted;
};

}  // namespace

TEST(Handle, LastCloseDeletesAndSpecialValuesAreRefused)
{
    int deleted = 0;
    Handle h = new Tracked(deleted);
    Handle copy = duplicateHandle(h);
    // duplicateHandle returns the same pointer with one more reference. The object is deleted only
    // when both handles are closed.
    EXPECT_EQ(h, copy);
    EXPECT_TRUE(closeHandle(h));
    EXPECT_EQ(0, deleted);
    EXPECT_TRUE(closeHandle(copy));
    EXPECT_EQ(1, deleted);

    // Null, the invalid value and the current-thread pseudo handle are refused by every operation.
    for (Handle special : {Handle(nullptr), invalidHandle(), currentThreadPseudoHandle()}) {
        EXPECT_FALSE(closeHandle(special));
        EXPECT_EQ(WaitFailed, waitForSingleObject(special, 0));
        EXPECT_FALSE(setEvent(special));
        EXPECT_FALSE(releaseSemaphore(special, 1));
        EXPECT_FALSE(releaseMutex(special));
    }
    Handle event = createEvent(true, false);
    EXPECT_FALSE(releaseSemaphore(event, 1));  // wrong kind of object
    EXPECT_FALSE(releaseMutex(event));
    closeHandle(event);
}

TEST(ThreadHandle, IdentityAndRecordedPriority)
{
    const uint32_t me = currentThreadId();
    EXPECT_NE(0u, me);
    // The pseudo handle resolves to the caller's id. Duplicating it yields a real handle that
    // names this thread even when it is read from another thread.
    EXPECT_EQ(me, getThreadId(getCurrentThread()));
    Handle real = duplicateHandle(getCurrentThread());
    ASSERT_NE(nullptr, real);
    EXPECT_FALSE(isPseudoHandle(real));
    EXPECT_EQ(me, getThreadId(real));

    std::thread([&] {
        EXPECT_NE(me, currentThreadId());
        EXPECT_EQ(me, getThreadId(real));
        // Setting the priority through the real handle from another thread changes the record of
        // the thread the handle names, which the caller then reads through its pseudo handle.
        EXPECT_TRUE(setThreadPriority(real, PriorityHighest));
    }).join();
    EXPECT_EQ(PriorityHighest, getThreadPriority(getCurrentThread()));  // one record per thread
    EXPECT_FALSE(setThreadPriority(real, 3));                           // not a priority
    // Restores the priority so that later code on this thread reads normal.
    EXPECT_TRUE(setThreadPriority(real, PriorityNormal));

    bool ok = true;
    Handle event = createEvent(true, false);
    // A handle that is not a thread reads as normal, with ok set to false.
    EXPECT_EQ(PriorityNormal, getThreadPriority(event, &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(setThreadPriority(event, PriorityNormal));
    closeHandle(event);
    closeHandle(real);
}

TEST(ThreadHandle, ARecordGoesWithItsThreadAndItsLastHandle)
{
    // A handle keeps the record of a thread that has ended readable.
    Handle ended = nullptr;
    std::thread([&] {
        EXPECT_TRUE(setThreadPriority(getCurrentThread(), PriorityHighest));
        ended = duplicateHandle(getCurrentThread());
    }).join();
    EXPECT_EQ(PriorityHighest, getThreadPriority(ended));
    closeHandle(ended);
    // Once the last handle is closed the record is gone, so a new thread, even one that reuses the
    // id, starts at normal.
    std::thread([] { EXPECT_EQ(PriorityNormal, getThreadPriority(getCurrentThread())); }).join();

    // Threads that come and go, recording priorities through both kinds of
    // handle, leave nothing behind.
    auto oneThread = [] {
        std::thread([] {
            EXPECT_TRUE(setThreadPriority(getCurrentThread(), PriorityLowest));
            Handle self = duplicateHandle(getCurrentThread());
            EXPECT_TRUE(setThreadPriority(self, PriorityAboveNormal));
            closeHandle(self);
        }).join();
    };
    // Less than 8 bytes left per thread on average means each record is freed once both its thread
    // and its handle are gone.
    EXPECT_LT(heapLeftPerCall(oneThread), 8);
}

TEST(ThreadId, AChildForkedFromAnyThreadHasItsOwnIds)
{
    const uint32_t parent = currentProcessId();
    int status = -1;
    std::thread([&] {
        // This id is read before forking, so the child inherits it in the kept slot and the fork
        // handler must clear it.
        const uint32_t forking = currentThreadId();  // kept before the fork
        const pid_t child = fork();
        if (child == 0) {
            // Compares the kept ids with fresh system calls and with the parent's values. _exit
            // keeps the child from running the test framework's teardown.
            const bool ok = currentThreadId() == static_cast<uint32_t>(syscall(SYS_gettid)) &&
                            currentThreadId() != forking && currentProcessId() == static_cast<uint32_t>(getpid()) &&
                            currentProcessId() != parent;
            _exit(ok ? 0 : 1);
        }
        ASSERT_EQ(child, waitpid(child, &status, 0));
    }).join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The child's fork handler leaves the parent's kept process id unchanged.
    EXPECT_EQ(parent, currentProcessId());
}

TEST(ThreadLocal, SlotsArePerThreadAndStartNull)
{
    TlsIndex slot = tlsAlloc();
    ASSERT_NE(TlsOutOfIndexes, slot);
    EXPECT_EQ(nullptr, tlsGetValue(slot));
    int mine = 1, theirs = 2;
    EXPECT_TRUE(tlsSetValue(slot, &mine));
    std::thread([&] {
        // A new thread reads null even though the main thread has set a value.
        EXPECT_EQ(nullptr, tlsGetValue(slot));
        tlsSetValue(slot, &theirs);
        EXPECT_EQ(&theirs, tlsGetValue(slot));
    }).join();
    EXPECT_EQ(&mine, tlsGetValue(slot));
    EXPECT_TRUE(tlsFree(slot));
    // The sentinel index reads null and refuses writes without reaching the library.
    EXPECT_EQ(nullptr, tlsGetValue(TlsOutOfIndexes));
    EXPECT_FALSE(tlsSetValue(TlsOutOfIndexes, &mine));

    // The exit hook sees each ending thread's value.
    static std::atomic<void*> seen{nullptr};
    // The hook runs as the thread ends, before join returns, so seen already holds the value when
    // it is loaded.
    TlsIndex hooked = tlsAlloc([](void* v) { seen = v; });
    std::thread([&] { tlsSetValue(hooked, &theirs); }).join();
    EXPECT_EQ(&theirs, seen.load());
    tlsFree(hooked);
}

TEST(ProcessAffinity, MatchesTheProcessorsWeMayRunOn)
{
    cpu_set_t set;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof set, &set));
    const uint64_t mask = getProcessAffinityMask();
    // Whichever processors this machine numbers and lets us use: a process
    // may be confined to a few of a large machine, numbered beyond the mask.
    for (int cpu = 0; cpu < 64; ++cpu)
        EXPECT_EQ(CPU_ISSET(cpu, &set) != 0, ((mask >> cpu) & 1) != 0) << "processor " << cpu;
}
