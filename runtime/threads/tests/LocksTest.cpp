/*
 * Tests of RecursiveMutex, Guard over several lock types, and a spinning CriticalSection. They
 * check hold counting, reentry by the owner, that releases from a thread that does not own the
 * lock change nothing, and that two threads incrementing a plain counter never lose an update. The
 * blocking tests hold a lock, start a contender, sleep briefly and check that the contender has
 * not got in, then release and join. The sleep only shows the contender had not got in yet; the
 * join shows it got in after the release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/KernelMutex.h"
#include "threads/Guard.h"
#include "threads/Mutex.h"
#include "threads/RecursiveMutex.h"

using namespace QVS;
using namespace std::chrono_literals;

namespace {

// Starts a thread that takes the lock through `take` and raises `done` once
// it has it; the caller checks `done` while it still holds the lock.
template <class Take>
std::thread contender(std::atomic<bool>& done, Take take)
{
    // `done` is captured by reference, so the caller's atomic must outlive the thread; every
    // caller here joins before its `done` goes out of scope.
    return std::thread([&done, take] {
        take();
        done = true;
    });
}

}  // namespace

TEST(RecursiveMutex, MultipleHoldsMustAllBeReleasedBeforeAnotherThreadGetsIn)
{
    RecursiveMutex m;
    m.acquire(3);
    EXPECT_EQ(3, m.getHoldCount());
    std::atomic<bool> done{false};
    std::thread other = contender(done, [&m] {
        m.acquire();
        m.release();
    });
    // With three holds, each pass checks that the contender is still shut out and then drops one
    // hold: 3, then 2, then 1 left. Only the third release frees the lock for the contender.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(done) << "got in with " << 3 - i << " holds left";
        m.release();
    }
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(0, m.getHoldCount());
    // The contender has taken and released the lock, so no owner is recorded and the id reads 0.
    EXPECT_EQ(0u, m.getOwnerId());
}

TEST(RecursiveMutex, OwnerReentersWithoutBlocking)
{
    RecursiveMutex m;
    m.acquire();
    m.acquire();
    EXPECT_EQ(2, m.getHoldCount());
    m.release();
    EXPECT_EQ(1, m.getHoldCount());
    m.release();
    EXPECT_EQ(0, m.getHoldCount());
}

TEST(RecursiveMutex, ReleaseByAnotherThreadLeavesTheHoldAlone)
{
    RecursiveMutex m;
    m.acquire();
    // Neither release comes from the owner, so both are ignored and the main thread keeps its
    // single hold.
    std::thread([&m] {
        m.release();
        m.release();
    }).join();
    EXPECT_EQ(1, m.getHoldCount());
    EXPECT_NE(0u, m.getOwnerId());
    m.release();
    m.release();  // a release of a free lock changes nothing either
    EXPECT_EQ(0, m.getHoldCount());

    // The contender is joined at once, which would hang if the earlier stray releases had left the
    // lock in a bad state.
    std::atomic<bool> done{false};
    contender(done, [&m] {
        m.acquire();
        m.release();
    }).join();
    EXPECT_TRUE(done);
}

TEST(RecursiveMutex, ReleaseAllHandsBackTheCount)
{
    RecursiveMutex m;
    m.acquire(2);
    m.acquire();
    // acquire(2) followed by acquire() makes three holds, and releaseAll returns all 3; on the
    // freed lock it returns 0.
    EXPECT_EQ(3, m.releaseAll());
    EXPECT_EQ(0, m.getHoldCount());
    EXPECT_EQ(0, m.releaseAll());
}

TEST(RecursiveMutex, KeepsACounterConsistentUnderContention)
{
    RecursiveMutex m;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            // The two guards nest on one recursive mutex. A plain long reaches 40000 only if every
            // increment ran under exclusion.
            Guard outer(m);
            Guard inner(m);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(40000, counter);
}

TEST(Guard, CriticalSectionGuardsNestAndExcludeOtherThreads)
{
    Mutex mutex;
    // The Mutex and its section are one lock, so the inner guard on the section re-enters the hold
    // that the outer guard took.
    QVPlatform::CriticalSection& section = mutex.getSection();
    std::atomic<bool> done{false};
    std::thread other;
    {
        Guard outer(mutex);
        {
            Guard inner(section);
            EXPECT_EQ(1, inner.getLockKind());
        }
        // Leaving the inner guard kept the outer hold.
        EXPECT_TRUE(section.isHeldByCurrentThread());
        other = contender(done, [&section] { Guard g(section); });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(done);
    }
    other.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(section.isHeldByCurrentThread());
}

TEST(Guard, MutexObjectGuardWaitsForTheOwner)
{
    QVPlatform::Handle h = QVPlatform::createMutex(false);
    std::atomic<bool> done{false};
    std::thread other;
    {
        Guard g(h);
        EXPECT_EQ(4, g.getLockKind());
        other = contender(done, [&h] { Guard inner(h); });
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(done);
    }
    other.join();
    EXPECT_TRUE(done);
    // Both guards have ended, so no thread holds the kernel mutex and the release is refused.
    EXPECT_FALSE(releaseMutex(&h));  // nobody holds it now
    QVPlatform::closeHandle(h);
}

TEST(CriticalSection, SpinningLockStillExcludes)
{
    // The spin count is stored and read back; the counter test below shows that spinning still
    // keeps the two threads apart.
    QVPlatform::CriticalSection section(4000);
    EXPECT_EQ(4000u, section.getSpinCount());
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            Guard g(section);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(40000, counter);
    EXPECT_FALSE(section.leave());  // not held: refused
}
