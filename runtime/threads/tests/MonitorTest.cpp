/*
 * Tests kernel-object naming and numbering, Monitor ownership checks, wait and notifyAll, and
 * MonitorLock's release bookkeeping. Because the number pool is process-wide, the numbering tests
 * run in an EXPECT_EXIT child, so that numbers taken by other tests do not shift the expected
 * values. QueuedLock writes holder records straight into a MonitorLock, so release can be tested
 * against exact queues with no acquiring threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "platform/ThreadId.h"
#include "threads/Guard.h"
#include "threads/KernelHandle.h"
#include "threads/Monitor.h"
#include "threads/MonitorLock.h"
#include "util/Exceptions.h"

using namespace QVS;
using namespace std::chrono_literals;

TEST(KernelObjectNames, FormatAndSite)
{
    // Only the part of the site after its last backslash is kept, so
    // "threads\\src\\ThreadGroup(69)" becomes "ThreadGroup(69)", and a null site becomes
    // "unknown".
    EXPECT_EQ("88-1234-5-ThreadGroup(69)",
              formatKernelObjectName(88, 1234, 5, "threads\\src\\ThreadGroup(69)"));
    EXPECT_EQ("88-1234-5-Plain(1)", formatKernelObjectName(88, 1234, 5, "Plain(1)"));
    EXPECT_EQ("88-1234-6-unknown", formatKernelObjectName(88, 1234, 6, nullptr));
}

// The pool is process-wide, so numbering from 1 is checked in a fresh process.
TEST(KernelObjectNumbers, MonitorTakesEventThenSemaphoreAndGivesThemBackInReverse)
{
    // With the threadsafe style, gtest runs the test binary again for the child, so the child's
    // pool starts empty.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first monitor takes 1 for its event and 2 for its semaphore. Deleting it gives back 2
    // and then 1, and with the oldest given-back number reused first, the second monitor's event
    // gets 2 and its semaphore gets 1.
    EXPECT_EXIT(
        {
            const char* site = "threads\\src\\ThreadGroup(69)";
            auto* first = new Monitor(site);
            const KernelHandle& event = first->getCondition().getEvent();
            const KernelHandle& semaphore = first->getCondition().getSemaphore();
            bool ok = event.getNumber() == 1 && semaphore.getNumber() == 2 &&
                      QVPlatform::getObjectName(event.getHandle()) == kernelObjectName(1, site) &&
                      QVPlatform::getObjectName(semaphore.getHandle()) == kernelObjectName(2, site);
            delete first;
            Monitor second(site);
            ok = ok && second.getCondition().getEvent().getNumber() == 2 &&
                 second.getCondition().getSemaphore().getNumber() == 1;
            // Without a site the event is unnamed and numberless; the
            // semaphore is named all the same.
            Monitor anonymous;
            ok = ok && anonymous.getCondition().getEvent().getNumber() == 0 &&
                 QVPlatform::getObjectName(anonymous.getCondition().getEvent().getHandle()).empty() &&
                 QVPlatform::getObjectName(anonymous.getCondition().getSemaphore().getHandle()) ==
                     kernelObjectName(3, nullptr);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Against a plain list of the given-back numbers, over takes and gives in
// an order that wraps the pool's storage round and makes it grow.
bool NumbersComeBackOldestFirst()
{
    // givenBack is the model's first-in, first-out queue of returned numbers; counter is the next
    // number never handed out.
    std::deque<uint32_t> givenBack;
    std::vector<uint32_t> inUse;
    uint32_t counter = 1;
    uint32_t seed = 7;
    for (int step = 0; step < 5000; ++step) {
        // A fixed-seed linear congruential step gives the same take/give sequence on every run, so
        // a failure can be reproduced.
        seed = seed * 1103515245u + 12345u;
        // Takes outweigh gives while the pool is young.
        const bool take = inUse.empty() || (seed >> 16) % 8 < (step < 2500 ? 5u : 4u);
        // The expected number is the oldest one given back, or, when none is waiting, the next
        // fresh number.
        if (take) {
            uint32_t expected = counter;
            if (!givenBack.empty()) {
                expected = givenBack.front();
                givenBack.pop_front();
            } else {
                ++counter;
            }
            const uint32_t n = nextKernelObjectNumber();
            if (n != expected)
                return false;
            inUse.push_back(n);
        } else {
            const size_t at = (seed >> 8) % inUse.size();
            const uint32_t n = inUse[at];
            inUse.erase(inUse.begin() + static_cast<std::ptrdiff_t>(at));
            releaseKernelObjectNumber(n);
            givenBack.push_back(n);
        }
    }
    // More than 100 fresh numbers shows the pool actually had to grow during the run.
    return counter > 100;
}

TEST(KernelObjectNumbers, GivenBackNumbersComeBackOldestFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(NumbersComeBackOldestFirst() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(Monitor, NotifyAllRequiresOwnership)
{
    Monitor m;
    m.enter();
    m.enter();
    // notifyAll is accepted at two holds and again at one; only after the last exit is it refused.
    EXPECT_NO_THROW(m.notifyAll());
    m.exit();
    EXPECT_NO_THROW(m.notifyAll());
    m.exit();
    try {
        m.notifyAll();
        FAIL() << "no exception";
    } catch (const IllegalMonitorStateException& e) {
        // The thread and owner fields of the message are empty in this test, and the exception has
        // no detail and code 0.
        EXPECT_EQ(u"Monitor::notifyAll Thread:  doesn't own mutex.  Owner: ", e.getMessage());
        EXPECT_TRUE(e.getDetail().empty());
        EXPECT_EQ(0, e.getCode());
    }

    // Held by another thread is not held by us.
    std::atomic<bool> entered{false}, leave{false};
    // This thread keeps m until `leave` is set, so the notifyAll below runs while another thread
    // owns the monitor.
    std::thread owner([&] {
        Guard g(m);
        entered = true;
        while (!leave)
            std::this_thread::sleep_for(1ms);
    });
    while (!entered)
        std::this_thread::sleep_for(1ms);
    EXPECT_THROW(m.notifyAll(), IllegalMonitorStateException);
    leave = true;
    owner.join();
}

TEST(Monitor, NotifyAllWithoutWaitersLeavesTheKernelObjectsAlone)
{
    Monitor m("x\\Site(1)");
    // objectOf reaches the platform objects behind the handles, so the test can set the event and
    // read the semaphore count directly.
    auto* event = QVPlatform::objectOf<QVPlatform::Event>(m.getCondition().getEvent().getHandle());
    auto* semaphore =
        QVPlatform::objectOf<QVPlatform::Semaphore>(m.getCondition().getSemaphore().getHandle());
    ASSERT_NE(nullptr, event);
    ASSERT_NE(nullptr, semaphore);
    // The event is set beforehand, so a reset done by notifyAll would show.
    event->set();
    Guard g(m);
    m.notifyAll();
    EXPECT_TRUE(event->isSet());  // not reset: broadcast returned before touching it
    EXPECT_EQ(0, semaphore->getCount());
}

TEST(Monitor, GuardExcludesAnotherThread)
{
    Monitor m;
    std::atomic<bool> done{false};
    std::thread other;
    {
        Guard g(m);
        EXPECT_EQ(0, g.getLockKind());
        other = std::thread([&] {
            Guard inner(m);
            done = true;
        });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(done);
    }
    other.join();
    EXPECT_TRUE(done);
}

TEST(Monitor, NotifyAllWakesEveryWaiter)
{
    Monitor m;
    bool ready = false;  // guarded by m
    int awake = 0;       // guarded by m
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            Guard g(m);
            Guard again(m);  // held twice: the wait must give back both holds
            while (!ready)
                m.wait();
            // When wait returns, both holds given up for the wait have been restored.
            EXPECT_EQ(2, m.getMutex().getHoldCount());
            ++awake;
        });
    // Polling until all three are waiting makes sure notifyAll has three waiters to wake, rather
    // than threads that see `ready` before they ever wait.
    while (m.getCondition().getWaiters() < 3)
        std::this_thread::sleep_for(1ms);
    {
        Guard g(m);
        ready = true;
        m.notifyAll();
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(3, awake);
    EXPECT_EQ(0, m.getCondition().getWaiters());
}

TEST(Monitor, WaitTimesOutAndHoldsAgain)
{
    Monitor m;
    Guard g(m);
    // wait(10) times out and returns false, and the monitor is held again by this thread with its
    // single hold.
    EXPECT_FALSE(m.wait(10));
    EXPECT_EQ(QVPlatform::currentThreadId(), m.getMutex().getOwnerId());
    EXPECT_EQ(1, m.getMutex().getHoldCount());
    m.exit();
    // A wait without ownership throws. The enter afterwards gives Guard g's destructor a hold to
    // release.
    EXPECT_THROW(m.wait(0), IllegalMonitorStateException);
    m.enter();
}

namespace {

// Lets a test queue records the way an acquiring side would.
struct QueuedLock : MonitorLock {
    void push(uint32_t id, int32_t mode, int32_t count)
    {
        // The record is pushed under the monitor, the same lock that release takes while it
        // searches and edits holders.
        Guard g(static_cast<Monitor&>(*this));
        holders.push_back(Holder{id, nullptr, mode, count});
    }
};

}  // namespace

TEST(MonitorLock, ReleaseWithoutAHoldThrowsAndChangesNothing)
{
    const uint32_t me = QVPlatform::currentThreadId();
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, int32_t>> records;  // id, mode
    };
    // In each case release must throw and leave the records exactly as they were: with no record,
    // with only another thread's record, and with this thread's record behind a waiting one.
    const Case cases[] = {
        {"no record", {}},
        {"others only", {{me + 1, 0}}},
        {"behind a waiting record", {{me + 1, 1}, {me, 0}}},
    };
    for (const Case& c : cases) {
        QueuedLock lock;
        for (auto& r : c.records)
            lock.push(r.first, r.second, 1);
        try {
            lock.release();
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const IllegalStateException& e) {
            EXPECT_EQ(u"lock not held", e.getMessage()) << c.what;
        }
        EXPECT_EQ(c.records.size(), lock.getHolders().size()) << c.what;
        // A hold count of 0 shows the monitor was exited on the throwing path as well.
        EXPECT_EQ(0, lock.getMutex().getHoldCount()) << c.what << ": monitor left";
    }
}

TEST(MonitorLock, ReleaseCountsDownAndRemovesTheRecordKeepingOrder)
{
    const uint32_t me = QVPlatform::currentThreadId();
    QueuedLock lock;
    lock.push(me + 1, 0, 1);
    lock.push(me, 0, 2);
    lock.push(me + 2, 1, 1);
    // The caller's record goes from count 2 to 1 and stays at index 1. The second release removes
    // it, and me+1 and me+2 keep their original order.
    lock.release();
    ASSERT_EQ(3u, lock.getHolders().size());
    EXPECT_EQ(1, lock.getHolders()[1].count);
    lock.release();
    auto left = lock.getHolders();
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(me + 1, left[0].threadId);
    EXPECT_EQ(me + 2, left[1].threadId);
}

TEST(MonitorLock, GuardIsExclusiveAcrossThreads)
{
    // After every nested guard has ended, no holder record is left.
    MonitorLock lock;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            Guard g(lock);
            Guard nested(lock);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(4000, counter);
    EXPECT_TRUE(lock.getHolders().empty());
}
