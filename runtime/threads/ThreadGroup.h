#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "threads/Monitor.h"
#include "threads/RCHandle.h"
#include "threads/RCObject.h"

namespace QVS {

class Thread;

// A node of the tree of thread groups: a monitor holding counted handles to
// its threads and child groups. Every list and flag is read and changed only
// inside the group's monitor; name, parent, maxPriority and affinity never
// change after construction.
class ThreadGroup : public Monitor, public virtual RCObject {
public:
    // A root group named "system" (isSystem) or "adopted".
    explicit ThreadGroup(bool isSystem);
    // A child group, entered into parent's children; its maximum priority is
    // capped at the parent's. Throws QVS::IllegalThreadStateException when the
    // parent is destroyed.
    ThreadGroup(const RCHandle<ThreadGroup>& parent, const std::string& name,
                int32_t maxPriority = 10);
    ~ThreadGroup() override;

    // Passes the event up to the root; a root does nothing with it.
    virtual void forwardThreadEvent(RCHandle<Thread> thread);
    virtual void forwardThreadEventWith(RCHandle<Thread> thread, int32_t value);

    std::string getName() const { return name; }
    RCHandle<ThreadGroup> getParent() const { return parent; }
    int32_t getMaxPriority() const { return maxPriority; }
    uint32_t getAffinity() const { return affinity; }

    // Throws QVS::IllegalThreadStateException when the group is destroyed.
    void add(RCHandle<Thread> thread);
    // Takes a thread out (a thread that ends leaves its group). A daemon group
    // left without threads and children destroys itself.
    void removeThread(Thread* thread);

    // Appends the group's threads (and, with recurse, those of every group
    // below it) and returns how many were appended; 0 for a destroyed group.
    int32_t enumerate(std::vector<RCHandle<Thread>>& list, bool recurse);
    // Each listed thread's describe() text followed by a line break.
    std::string listThreads(bool recurse);

    // Throws QVS::IllegalThreadStateException when already destroyed or when
    // it still has threads; destroys the children first.
    void destroy();
    // Throws QVS::IllegalThreadStateException when this group is destroyed.
    void removeChild(ThreadGroup* group);

    void setDaemon(bool on);
    bool isDaemon();
    bool isDestroyed();

private:
    std::vector<RCHandle<ThreadGroup>> children;
    std::vector<RCHandle<Thread>> threads;
    bool daemon = false;
    bool destroyed = false;
    RCHandle<ThreadGroup> parent;
    std::string name;
    int32_t maxPriority = 10;
    uint32_t affinity = 0;
};

}  // namespace QVS
