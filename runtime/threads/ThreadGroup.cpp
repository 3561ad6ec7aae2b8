/*
 * Keeps a tree of thread groups, each guarded by its own monitor and holding reference-counted
 * handles to its threads and child groups. A child links itself into its parent while being built,
 * and threads come and go through add and removeThread. Destroying a group needs it to have no
 * threads: its children are destroyed first, from a snapshot taken under the lock, then it unlinks
 * from its parent. A daemon group destroys itself once its last thread and child are gone, and
 * thread events climb to the root, where they stop.
 */
#include "threads/ThreadGroup.h"

#include <algorithm>

#include "platform/ProcessAffinity.h"
#include "threads/Guard.h"
#include "threads/Thread.h"
#include "util/Exceptions.h"

namespace QVS {

namespace {
const char* const groupSite = "threads\\src\\ThreadGroup(69)";
}

ThreadGroup::ThreadGroup(bool isSystem)
    : Monitor(groupSite),
      name(isSystem ? "system" : "adopted"),
      affinity(static_cast<uint32_t>(QVPlatform::getProcessAffinityMask()))
{
}

ThreadGroup::ThreadGroup(const RCHandle<ThreadGroup>& parent, const std::string& name,
                         int32_t maxPriority)
    : Monitor(groupSite),
      parent(parent),
      name(name),
      maxPriority(parent ? std::min(maxPriority, parent->getMaxPriority()) : maxPriority),
      affinity(static_cast<uint32_t>(QVPlatform::getProcessAffinityMask()))
{
    if (parent) {
        Guard hold(*parent);
        if (parent->destroyed)
            throw IllegalThreadStateException();
        // The parent's handle: this object is still being built, so the count
        // goes from 0 to 1 here and the caller's handle adds the next one.
        parent->children.push_back(RCHandle<ThreadGroup>(this));
    }
}

ThreadGroup::~ThreadGroup()
{
    {
        Guard hold(*this);
        // A group that still holds threads makes destroy() throw; that is swallowed, so the lists
        // below are still cleared.
        if (!destroyed) {
            try {
                destroy();
            } catch (const IllegalThreadStateException&) {
                // Still has threads: torn down all the same.
            }
        }
    }
    threads.clear();
    children.clear();
    parent.reset();
}

void ThreadGroup::forwardThreadEvent(RCHandle<Thread> thread)
{
    if (parent)
        parent->forwardThreadEvent(thread);
}

void ThreadGroup::forwardThreadEventWith(RCHandle<Thread> thread, int32_t value)
{
    if (parent)
        parent->forwardThreadEventWith(thread, value);
}

void ThreadGroup::add(RCHandle<Thread> thread)
{
    Guard hold(*this);
    if (destroyed)
        throw IllegalThreadStateException();
    threads.push_back(std::move(thread));
}

void ThreadGroup::removeThread(Thread* thread)
{
    Guard hold(*this);
    auto it = std::find_if(threads.begin(), threads.end(),
                           [thread](const RCHandle<Thread>& t) { return t.get() == thread; });
    // A thread not in this group leaves it unchanged.
    if (it == threads.end())
        return;
    RCHandle<Thread> leaving = std::move(*it);  // released after the monitor is left
    threads.erase(it);
    // Wakes whoever waits on the monitor for the group to empty.
    if (threads.empty())
        notifyAll();
    // A daemon group with no threads and no children destroys itself, which also unlinks it from
    // its parent.
    if (daemon && !destroyed && threads.empty() && children.empty())
        destroy();
}

// Appends to list and returns how many it added; a destroyed group adds none.
int32_t ThreadGroup::enumerate(std::vector<RCHandle<Thread>>& list, bool recurse)
{
    std::vector<RCHandle<ThreadGroup>> snapshot;
    int32_t n = 0;
    {
        Guard hold(*this);
        if (destroyed)
            return 0;
        list.insert(list.end(), threads.begin(), threads.end());
        n = static_cast<int32_t>(threads.size());
        snapshot = children;
    }
    // Children are visited from the snapshot with this group's lock already released.
    if (recurse)
        for (auto& child : snapshot)
            n += child->enumerate(list, true);
    return n;
}

std::string ThreadGroup::listThreads(bool recurse)
{
    std::vector<RCHandle<Thread>> list;
    enumerate(list, recurse);
    std::string text;
    for (auto& thread : list) {
        text += thread->describe();
        text += '\n';
    }
    return text;
}

void ThreadGroup::destroy()
{
    std::vector<RCHandle<ThreadGroup>> snapshot;
    {
        Guard hold(*this);
        // If a child still has threads, its destroy() throws, and this group stays undestroyed.
        if (destroyed || !threads.empty())
            throw IllegalThreadStateException();
        snapshot = children;
    }
    for (auto& child : snapshot)
        child->destroy();
    {
        Guard hold(*this);
        destroyed = true;
    }
    if (parent)
        parent->removeChild(this);
}

void ThreadGroup::removeChild(ThreadGroup* group)
{
    std::vector<RCHandle<ThreadGroup>> leaving;  // released after the monitor is left
    Guard hold(*this);
    if (destroyed)
        throw IllegalThreadStateException();
    // Every entry for the group is removed, duplicates included.
    for (auto it = children.begin(); it != children.end();) {
        if (it->get() == group) {
            leaving.push_back(std::move(*it));
            it = children.erase(it);
        } else {
            ++it;
        }
    }
    if (children.empty())
        notifyAll();
    if (daemon && threads.empty() && children.empty())
        destroy();
}

void ThreadGroup::setDaemon(bool on)
{
    Guard hold(*this);
    daemon = on;
}

bool ThreadGroup::isDaemon()
{
    Guard hold(*this);
    return daemon;
}

bool ThreadGroup::isDestroyed()
{
    Guard hold(*this);
    return destroyed;
}

}  // namespace QVS
