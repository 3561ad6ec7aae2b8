/*
 * Tests how native threads are adopted as Thread objects. initializeThreads adopts the main thread
 * into the system group, and `new Thread(identity, ...)` adopts the calling thread, which becomes
 * current until it ends. Further tests cover how priorities map to system priorities and are
 * capped by the group, how alternate signal stacks are given and released, and that RCObject
 * deletes exactly once under concurrent releases. Most tests adopt a fresh std::thread so the
 * Thread's lifetime is that thread's.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"
#include "platform/tests/HeapGrowth.h"
#include "threads/RCHandle.h"
#include "threads/RCObject.h"
#include "threads/Thread.h"
#include "threads/ThreadGroup.h"
#include "util/Exceptions.h"

using namespace QVS;

namespace {

// Runs fn on a thread of its own, which the runtime has not adopted.
template <class Fn>
void onOtherThread(Fn fn)
{
    // Joins before returning, so fn and any Thread bound to that thread have finished by then.
    std::thread(fn).join();
}

// A thread in `group` for the lifetime of fn; it leaves the group when its
// thread ends.
template <class Fn>
void asMemberOf(const RCHandle<ThreadGroup>& group, Fn fn)
{
    // Adoption needs initializeThreads first; repeating it is harmless, since it acts once per
    // process.
    initializeThreads();
    onOtherThread([&] {
        // The Thread is not deleted here; the group test shows it leaves its group once this
        // thread ends.
        auto* t = new Thread(Thread::identityOfCallingThread(), group);
        fn(*t);
    });
}

}  // namespace

TEST(Thread, NoThreadObjectBeforeStartAndOnThreadsNeverAdopted)
{
    // The threadsafe style re-executes the test binary, so the child starts before any test has
    // called initializeThreads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The checks run in the child process and report through its exit code; 0 means every check
    // held.
    EXPECT_EXIT(
        {
            bool ok = Thread::current() == nullptr && Thread::mainThread() == nullptr;
            initializeThreads();
            ok = ok && Thread::current() != nullptr && Thread::current() == Thread::mainThread();
            initializeThreads();  // once only
            ok = ok && Thread::current() == Thread::mainThread();
            std::thread([&ok] { ok = ok && Thread::current() == nullptr; }).join();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Thread, AdoptedMainThread)
{
    initializeThreads();
    Thread* main = Thread::mainThread();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, Thread::current());
    // Both the stored thread id and the id derived from the stored handle must name the calling
    // thread.
    EXPECT_EQ(QVPlatform::currentThreadId(), main->getIdentity().threadId);
    EXPECT_EQ(QVPlatform::currentThreadId(), QVPlatform::getThreadId(main->getIdentity().threadHandle));
    EXPECT_EQ("Thread[,5,system]", main->toString());
    EXPECT_EQ("Thread[,5,system]\n", main->describe());  // own stack not written
    EXPECT_FALSE(main->isInterrupted());
    RCHandle<ThreadGroup> group = main->getThreadGroup();
    EXPECT_EQ("system", group->getName());
    EXPECT_FALSE(group->getParent());
    // listThreads follows each entry's describe text with one more empty line.
    EXPECT_EQ("Thread[,5,system]\n\n", group->listThreads(true));
}

TEST(Thread, AdoptionHoldsTwoReferencesAndFoundsItsOwnGroup)
{
    initializeThreads();
    onOtherThread([] {
        // With true, the adopted thread gets a new group of its own, named "system" with maximum
        // priority 10.
        auto* t = new Thread(Thread::identityOfCallingThread(), true);
        EXPECT_EQ(t, Thread::current());
        EXPECT_EQ(2, t->getRefCount());  // the slot and the group
        RCHandle<ThreadGroup> group = t->getThreadGroup();
        EXPECT_EQ("system", group->getName());
        EXPECT_EQ(10, group->getMaxPriority());
        std::vector<RCHandle<Thread>> list;
        EXPECT_EQ(1, group->enumerate(list, true));
        EXPECT_EQ(t, list[0].get());
    });
}

TEST(Thread, ThreadThatEndsLeavesItsGroup)
{
    // A group made with false is named "adopted", which appears in the member's toString.
    RCHandle<ThreadGroup> group(new ThreadGroup(false));
    asMemberOf(group, [&](Thread& t) {
        std::vector<RCHandle<Thread>> list;
        EXPECT_EQ(1, group->enumerate(list, false));
        EXPECT_EQ("Thread[,5,adopted]", t.toString());
    });
    std::vector<RCHandle<Thread>> list;
    // After the member's thread has ended the group is empty, so destroy does not throw.
    EXPECT_EQ(0, group->enumerate(list, false));
    EXPECT_NO_THROW(group->destroy());
}

TEST(Thread, ThreadsThatComeAndGoLeaveNothingBehind)
{
    // Each one is what a worker thread of a conversion makes of itself.
    auto oneThread = [] {
        onOtherThread([] {
            auto* t = new Thread(Thread::identityOfCallingThread(), false);
            t->setPriority(7);
        });
    };
    initializeThreads();
    // Repeating oneThread must leave less than 8 per call, as heapLeftPerCall measures, so nothing
    // builds up per thread.
    EXPECT_LT(heapLeftPerCall(oneThread), 8);
}

TEST(Thread, PriorityMapping)
{
    RCHandle<ThreadGroup> group(new ThreadGroup(false));
    asMemberOf(group, [](Thread& t) {
        // priority -> recorded system priority -> priority read back
        const int32_t expected[11][2] = {
            {0, 0}, {-2, 1}, {-2, 1}, {-1, 3}, {-1, 3}, {0, 5}, {1, 6}, {1, 6}, {2, 8}, {2, 8}, {15, 10}};
        for (int32_t p = 1; p <= 10; ++p) {
            t.setPriority(p);
            EXPECT_EQ(expected[p][0], QVPlatform::getThreadPriority(t.getIdentity().threadHandle)) << p;
            EXPECT_EQ(expected[p][1], t.getPriority()) << p;
        }
        // Values outside 1 to 10 are refused with IllegalArgumentException carrying this message.
        for (int32_t bad : {0, 11, -1}) {
            try {
                t.setPriority(bad);
                ADD_FAILURE() << bad << ": no exception";
            } catch (const IllegalArgumentException& e) {
                EXPECT_EQ(u"priority out of range", e.getMessage());
            }
        }
        // The last accepted value, 10 from the loop, is still in effect.
        EXPECT_EQ(10, t.getPriority());  // unchanged by the refusals
        // The idle class reads back as 1; an unknown value as 5.
        EXPECT_EQ(1, fromSystemPriority(QVPlatform::PriorityIdle));
        // 7 is not a recorded system value, so it reads back as the default 5.
        EXPECT_EQ(5, fromSystemPriority(7));
    });
}

TEST(Thread, PriorityIsCappedAtTheGroupMaximum)
{
    RCHandle<ThreadGroup> root(new ThreadGroup(true));
    // The third argument sets the group's maximum priority to 7.
    RCHandle<ThreadGroup> capped(new ThreadGroup(root, "capped", 7));
    EXPECT_EQ(7, capped->getMaxPriority());
    asMemberOf(capped, [](Thread& t) {
        // 10 is capped to the group's 7, which records 1 and reads back 6, the same row as
        // priority 7 in the mapping above.
        t.setPriority(10);
        EXPECT_EQ(1, QVPlatform::getThreadPriority(t.getIdentity().threadHandle));
        EXPECT_EQ(6, t.getPriority());
    });
    capped->destroy();
}

TEST(Thread, DescribingAnotherThreadStartsWithItsToString)
{
    initializeThreads();
    onOtherThread([] {
        std::string text = Thread::mainThread()->describe();
        // Only the first line is fixed; whatever follows it is not checked.
        EXPECT_EQ(0u, text.find("Thread[,5,system]\n"));
    });
}

namespace {

stack_t currentAlternateStack()
{
    stack_t stack{};
    // A null new stack makes sigaltstack only report the current setting.
    sigaltstack(nullptr, &stack);
    return stack;
}

}  // namespace

TEST(Thread, AdoptionGivesAnAlternateSignalStackUntilTheThreadEnds)
{
    initializeThreads();
    void* given = nullptr;
    onOtherThread([&] {
        // A host thread without one (a sanitizer runtime may have set one).
        stack_t off{};
        // Removes any alternate stack already set, so whatever is found after adoption was put
        // there by adoption.
        off.ss_flags = SS_DISABLE;
        ASSERT_EQ(0, sigaltstack(&off, nullptr));
        new Thread(Thread::identityOfCallingThread(), false);
        const stack_t stack = currentAlternateStack();
        // ss_flags 0 means the stack is enabled and not currently in use.
        EXPECT_EQ(0, stack.ss_flags);
        EXPECT_GE(stack.ss_size, 64u * 1024);
        given = stack.ss_sp;
        // A second Thread for the same thread takes the stack over.
        new Thread(Thread::identityOfCallingThread(), false);
        EXPECT_EQ(given, currentAlternateStack().ss_sp);
    });
    ASSERT_NE(nullptr, given);
    // Freed when the thread ended: the pages are no longer mapped.
    errno = 0;
    // msync on pages that are no longer mapped fails with ENOMEM.
    EXPECT_EQ(-1, msync(given, static_cast<size_t>(sysconf(_SC_PAGESIZE)), MS_ASYNC));
    EXPECT_EQ(ENOMEM, errno);
}

TEST(Thread, AdoptionLeavesTheHostsAlternateSignalStack)
{
    initializeThreads();
    onOtherThread([] {
        // The host sets its own alternate stack, and adoption must keep it rather than replace it.
        std::vector<char> own(128 * 1024);
        stack_t host{};
        host.ss_sp = own.data();
        host.ss_size = own.size();
        ASSERT_EQ(0, sigaltstack(&host, nullptr));
        new Thread(Thread::identityOfCallingThread(), false);
        EXPECT_EQ(own.data(), currentAlternateStack().ss_sp);
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        // Disabled before own's buffer is freed when the lambda returns.
        sigaltstack(&off, nullptr);
    });
}

namespace {

// Counts its destructions in a counter shared with the test.
struct Counted : RCObject {
    explicit Counted(std::atomic<int>& deletions) : deletions(deletions) {}
    ~Counted() override { ++deletions; }
    std::atomic<int>& deletions;
};

}  // namespace

TEST(RCObject, LastHandleDeletesExactlyOnceAcrossThreads)
{
    // Many rounds give the two concurrent releases repeated chances to race.
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> deletions{0};
        RCHandle<Counted> a(new Counted(deletions));
        RCHandle<Counted> b = a;
        EXPECT_EQ(2, a->getRefCount());
        RCHandle<Counted> moved = std::move(b);  // a move takes no reference
        EXPECT_EQ(2, a->getRefCount());
        std::atomic<bool> go{false};
        // Both threads spin until go and then drop their handles at about the same time; exactly
        // one deletion must follow.
        std::thread t1([&] {
            while (!go) {
            }
            a.reset();
        });
        std::thread t2([&] {
            while (!go) {
            }
            moved.reset();
        });
        go = true;
        t1.join();
        t2.join();
        ASSERT_EQ(1, deletions.load()) << "round " << round;
    }
}
