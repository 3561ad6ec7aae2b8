/*
 * Builds the queued lock on top of the inherited monitor, and changes the queue only while the
 * monitor is entered through a Guard. A new arrival appends a record and sleeps in the monitor's
 * wait until its record reaches the front. A release that brings a record's count to zero erases
 * the record and wakes every sleeper, so the new front record can take over.
 */
#include "threads/MonitorLock.h"

#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"
#include "threads/Guard.h"
#include "util/Exceptions.h"

namespace QVS {

namespace {

struct Identity {
    uint32_t threadId;
    QVPlatform::Handle threadHandle;
};

Identity callerIdentity()
{
    return Identity{QVPlatform::currentThreadId(), QVPlatform::getCurrentThread()};
}

}  // namespace

MonitorLock::MonitorLock(const char* siteText) : Monitor(siteText) {}

MonitorLock::~MonitorLock() = default;

void MonitorLock::acquire()
{
    const Identity me = callerIdentity();
    Guard hold(static_cast<Monitor&>(*this));  // the monitor, not the lock itself
    // Re-entry: a holding record of the caller only gains a count and is not queued again.
    for (Holder& h : holders) {
        if (h.threadId == me.threadId && h.mode == ModeHolding) {
            ++h.count;
            return;
        }
    }
    // On an empty queue the record holds at once. Example: with A holding, B's record goes second
    // as waiting, and B sleeps until A's record is erased.
    holders.push_back(Holder{me.threadId, me.threadHandle,
                             holders.empty() ? int32_t(ModeHolding) : int32_t(ModeWaiting), 1});
    for (;;) {
        if (holders.front().threadId == me.threadId) {
            holders.front().mode = ModeHolding;
            return;
        }
        wait();
    }
}

void MonitorLock::release()
{
    const Identity me = callerIdentity();
    Guard hold(static_cast<Monitor&>(*this));  // the monitor, not the lock itself
    size_t mine = holders.size();
    size_t firstWaiting = holders.size();
    for (size_t i = 0; i < holders.size(); ++i) {
        if (mine == holders.size() && holders[i].threadId == me.threadId)
            mine = i;
        if (firstWaiting == holders.size() && holders[i].mode == ModeWaiting)
            firstWaiting = i;
    }
    if (mine == holders.size() || mine > firstWaiting)
        throw IllegalStateException(u"lock not held");
    if (--holders[mine].count == 0) {
        holders.erase(holders.begin() + static_cast<std::ptrdiff_t>(mine));
        // Every waiter wakes and rechecks the front; only the one whose record now leads returns
        // from acquire.
        notifyAll();
    }
}

std::vector<MonitorLock::Holder> MonitorLock::getHolders()
{
    Guard hold(static_cast<Monitor&>(*this));  // the monitor, not the lock itself
    return holders;
}

}  // namespace QVS
