/*
 * Tests ThreadGroup: what a new group starts with, when destroy is refused, how enumerate and
 * listThreads walk a tree, how destroy removes subtrees and daemon parents, and how events are
 * forwarded upward. A thread joins a group through `new Thread(identity, group)` on a std::thread
 * of its own. It leaves the group when that thread ends, so each test joins its threads before
 * checking what remains.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/ProcessAffinity.h"
#include "threads/Thread.h"
#include "threads/ThreadGroup.h"
#include "util/Exceptions.h"

using namespace QVS;

namespace {

using GroupHandle = RCHandle<ThreadGroup>;

// Counts a group's threads through enumerate and drops the handles it collected; with recurse set,
// the threads of child groups are counted as well.
int32_t threadCount(const GroupHandle& g, bool recurse)
{
    std::vector<RCHandle<Thread>> list;
    return g->enumerate(list, recurse);
}

}  // namespace

TEST(ThreadGroup, NewGroups)
{
    // true makes the group named "system" and false the one named "adopted", as the checks below
    // show.
    GroupHandle system(new ThreadGroup(true));
    GroupHandle adopted(new ThreadGroup(false));
    EXPECT_EQ("system", system->getName());
    EXPECT_EQ("adopted", adopted->getName());
    EXPECT_EQ(10, system->getMaxPriority());
    // The system group's affinity is the process affinity mask narrowed to 32 bits.
    EXPECT_EQ(static_cast<uint32_t>(QVPlatform::getProcessAffinityMask()), system->getAffinity());
    EXPECT_FALSE(system->isDaemon());
    EXPECT_FALSE(system->isDestroyed());
    EXPECT_EQ(0, threadCount(system, true));
    EXPECT_EQ("", system->listThreads(true));
}

TEST(ThreadGroup, DestroyRefusesWhileThreadsRemainAndAddRefusesAfterwards)
{
    initializeThreads();  // threads leave their group through its slot
    GroupHandle group(new ThreadGroup(false));
    // The Thread is built on its own std::thread so it is bound to that thread, and leaves the
    // group once join returns.
    std::thread([&] {
        new Thread(Thread::identityOfCallingThread(), group);
        EXPECT_THROW(group->destroy(), IllegalThreadStateException);
        EXPECT_FALSE(group->isDestroyed());
        EXPECT_EQ(1, threadCount(group, false));  // still usable
    }).join();
    // The member's thread has ended, so the group is empty and destroy now succeeds.
    group->destroy();
    EXPECT_TRUE(group->isDestroyed());
    EXPECT_THROW(group->destroy(), IllegalThreadStateException);
    EXPECT_EQ(0, threadCount(group, true));
    std::thread([&] {
        // Joining a destroyed group throws, and the calling thread is left with no current Thread.
        EXPECT_THROW(new Thread(Thread::identityOfCallingThread(), group), IllegalThreadStateException);
        EXPECT_EQ(nullptr, Thread::current());
    }).join();
    // A destroyed group refuses removeChild even for a null child.
    EXPECT_THROW(group->removeChild(nullptr), IllegalThreadStateException);
}

TEST(ThreadGroup, EnumerateRecursesInOrderAndListsEachThread)
{
    initializeThreads();
    GroupHandle root(new ThreadGroup(true));
    GroupHandle child(new ThreadGroup(root, "child"));
    EXPECT_EQ(root, child->getParent());
    // joined counts the threads that have entered their group, and done keeps them alive so both
    // are members while the tree is inspected.
    std::atomic<int> joined{0};
    std::atomic<bool> done{false};
    auto member = [&](GroupHandle g) {
        // g is captured by value so each thread keeps its own handle to its group.
        return std::thread([&, g] {
            new Thread(Thread::identityOfCallingThread(), g);
            ++joined;
            while (!done)
                std::this_thread::yield();
        });
    };
    std::thread a = member(child);
    // a must join child before b joins root, so the enumeration order below is fixed.
    while (joined < 1)
        std::this_thread::yield();
    std::thread b = member(root);
    while (joined < 2)
        std::this_thread::yield();

    std::vector<RCHandle<Thread>> list;
    EXPECT_EQ(2, root->enumerate(list, true));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("Thread[,5,system]", list[0]->toString());  // own threads first
    EXPECT_EQ("Thread[,5,child]", list[1]->toString());
    // Without recursion only the root's own thread is counted, not child's.
    EXPECT_EQ(1, threadCount(root, false));
    // Other threads' stacks cannot be read here: each entry is its line and
    // an empty line.
    EXPECT_EQ("Thread[,5,system]\n\nThread[,5,child]\n\n", root->listThreads(true));
    // Releases the test's handles to both Thread objects before their threads end.
    list.clear();
    done = true;
    a.join();
    b.join();
    // Both threads have ended, so no thread remains anywhere in the tree.
    EXPECT_EQ(0, threadCount(root, true));
    root->destroy();
    // Destroying the root destroys its child group with it.
    EXPECT_TRUE(child->isDestroyed());
}

TEST(ThreadGroup, DestroyTakesChildrenDownAndOutOfTheParent)
{
    GroupHandle root(new ThreadGroup(true));
    GroupHandle mid(new ThreadGroup(root, "mid"));
    GroupHandle leaf(new ThreadGroup(mid, "leaf"));
    // Destroying a middle group destroys its subtree but leaves the parent alive.
    mid->destroy();
    EXPECT_TRUE(mid->isDestroyed());
    EXPECT_TRUE(leaf->isDestroyed());
    EXPECT_FALSE(root->isDestroyed());
    EXPECT_EQ(2, mid->getRefCount());   // ours and leaf's parent link: the root let go
    EXPECT_EQ(1, leaf->getRefCount());  // mid's list let go too
}

TEST(ThreadGroup, DaemonGroupGoesWhenItsLastChildLeaves)
{
    GroupHandle root(new ThreadGroup(true));
    GroupHandle daemon(new ThreadGroup(root, "daemon"));
    GroupHandle child(new ThreadGroup(daemon, "child"));
    // The daemon flag is set after the child exists, so it applies when that child later leaves.
    daemon->setDaemon(true);
    EXPECT_EQ(3, daemon->getRefCount());  // ours, the root's list, child's parent link
    // Destroying the daemon group's only child also destroys the daemon group, which removes it
    // from the root.
    child->destroy();
    EXPECT_TRUE(daemon->isDestroyed());
    EXPECT_EQ(2, daemon->getRefCount());  // removed from the root
    EXPECT_FALSE(root->isDestroyed());

    // A group that is not a daemon stays.
    GroupHandle keeper(new ThreadGroup(root, "keeper"));
    GroupHandle kid(new ThreadGroup(keeper, "kid"));
    kid->destroy();
    EXPECT_FALSE(keeper->isDestroyed());
    root->destroy();  // parent links and child lists hold each other until then
}

TEST(ThreadGroup, DroppingALiveGroupTearsItDown)
{
    GroupHandle root(new ThreadGroup(true));
    {
        // This handle ends here, but the root's child list keeps the group alive.
        GroupHandle child(new ThreadGroup(root, "child"));
    }
    // The root still holds the child; destroying the root releases it.
    root->destroy();
    EXPECT_TRUE(root->isDestroyed());
}

TEST(ThreadGroup, EventsTravelToTheRoot)
{
    // Records the value handed to forwardThreadEventWith; as the root it sees whatever its
    // children pass up.
    struct Recorder : ThreadGroup {
        Recorder() : ThreadGroup(true) {}
        void forwardThreadEventWith(RCHandle<Thread>, int32_t v) override { seen = v; }
        int32_t seen = 0;
    };
    auto* recorder = new Recorder;
    GroupHandle root(recorder);
    GroupHandle child(new ThreadGroup(root, "child"));
    // The child passes the event up to its parent, the recorder.
    child->forwardThreadEventWith(RCHandle<Thread>(), 42);
    EXPECT_EQ(42, recorder->seen);
    // Destroying the child removes it from the root's list.
    child->destroy();
}
