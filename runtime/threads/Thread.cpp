#include "threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/AlternateSignalStack.h"
#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"
#include "platform/ThreadLocal.h"
#include "threads/Guard.h"
#include "threads/StackTrace.h"
#include "threads/ThreadGroup.h"
#include "util/Exceptions.h"

namespace QVS {

namespace {

std::atomic<QVPlatform::TlsIndex> currentSlot{QVPlatform::TlsOutOfIndexes};
std::atomic<Thread*> mainThreadObject{nullptr};

void dropReference(Thread* thread)
{
    if (thread->removeReference() == 0)
        delete thread;
}

}  // namespace

// Runs on the thread that ends.
void releaseThreadResources(Thread* thread)
{
    QVPlatform::releaseAlternateSignalStack(std::exchange(thread->alternateStack, nullptr));
}

namespace {

// A thread that ends leaves its group; the slot's reference goes with it.
void onThreadExit(void* value)
{
    auto* thread = static_cast<Thread*>(value);
    releaseThreadResources(thread);
    try {
        if (RCHandle<ThreadGroup> group = thread->getThreadGroup())
            group->removeThread(thread);
    } catch (...) {
    }
    dropReference(thread);
}

}  // namespace

int32_t toSystemPriority(int32_t priority)
{
    static const int32_t table[11] = {0, -2, -2, -1, -1, 0, 1, 1, 2, 2, 15};
    return priority >= 1 && priority <= 10 ? table[priority] : 0;
}

int32_t fromSystemPriority(int32_t systemPriority)
{
    switch (systemPriority) {
    case QVPlatform::PriorityAboveNormal: return 6;
    case QVPlatform::PriorityHighest: return 8;
    case QVPlatform::PriorityTimeCritical: return 10;
    case QVPlatform::PriorityLowest:
    case QVPlatform::PriorityIdle: return 1;
    case QVPlatform::PriorityBelowNormal: return 3;
    default: return 5;
    }
}

// Whatever fails, from the members' kernel objects to the group's refusal,
// the handle handed to us is closed and the slot no longer points at us.
Thread::Thread(const ThreadIdentity& identity, bool adopt)
try : condition(mutex, nullptr)
{
    construct(identity);
    try {
        RCHandle<ThreadGroup> home;
        if (adopt) {
            home = RCHandle<ThreadGroup>(new ThreadGroup(true));
        } else {
            Thread* main = mainThread();
            home = main != nullptr ? main->getThreadGroup() : RCHandle<ThreadGroup>(new ThreadGroup(false));
        }
        join(std::move(home));
    } catch (...) {
        leaveSlot();
        throw;
    }
} catch (...) {
    QVPlatform::closeHandle(identity.threadHandle);
}

Thread::Thread(const ThreadIdentity& identity, const RCHandle<ThreadGroup>& group)
try : condition(mutex, nullptr)
{
    construct(identity);
    try {
        join(group);
    } catch (...) {
        leaveSlot();
        throw;
    }
} catch (...) {
    QVPlatform::closeHandle(identity.threadHandle);
}

void Thread::construct(const ThreadIdentity& identity)
{
    signal307.createEvent("threads\\src\\Thread(307)");
    signal308.createEvent("threads\\src\\Thread(308)");
    state = 1;
    interrupted = 0;
    threadId = identity.threadId;
    threadHandle = identity.threadHandle;

    addReference();  // the slot's
    const QVPlatform::TlsIndex slot = currentSlot.load(std::memory_order_acquire);
    auto* previous = static_cast<Thread*>(QVPlatform::tlsGetValue(slot));
    if (!QVPlatform::tlsSetValue(slot, this)) {
        removeReference();  // no slot yet: nobody holds that reference
        return;
    }
    // A fault on a thread that has run out of stack is reported only from an
    // alternate stack. The thread's exit releases it, so only a thread whose
    // slot holds us gets one; a host's own stack stays.
    if (previous != nullptr) {
        alternateStack = std::exchange(previous->alternateStack, nullptr);
        dropReference(previous);
    }
    if (alternateStack == nullptr)
        alternateStack = QVPlatform::provideAlternateSignalStack();
}

void Thread::join(RCHandle<ThreadGroup> newGroup)
{
    group = std::move(newGroup);
    // The text first: once the group holds us, nothing may fail.
    setPriority(5);
    group->add(RCHandle<Thread>(this));
}

// A construction that fails after construct(): the slot must not keep
// pointing at the object being unwound.
void Thread::leaveSlot() noexcept
{
    const QVPlatform::TlsIndex slot = currentSlot.load(std::memory_order_acquire);
    if (QVPlatform::tlsGetValue(slot) == this)
        QVPlatform::tlsSetValue(slot, nullptr);
    releaseThreadResources(this);
}

Thread::~Thread()
{
    for (auto& entry : locals) {
        LocalValue* holder = entry.second;
        if (--holder->count == 0) {
            if (holder->owns && holder->destroy != nullptr)
                holder->destroy(holder->value);
            delete holder;
        }
    }
    locals.clear();
    QVPlatform::closeHandle(threadHandle);
}

void Thread::run()
{
    if (target != nullptr)
        target->run();
}

void Thread::emptyOperation() {}

bool Thread::isInterrupted()
{
    Guard hold(lock);
    return state == 3 || interrupted != 0;
}

Thread* Thread::current()
{
    return static_cast<Thread*>(QVPlatform::tlsGetValue(currentSlot.load(std::memory_order_acquire)));
}

Thread* Thread::mainThread() { return mainThreadObject.load(std::memory_order_acquire); }

ThreadIdentity Thread::identityOfCallingThread()
{
    return ThreadIdentity{QVPlatform::currentThreadId(),
                          QVPlatform::duplicateHandle(QVPlatform::getCurrentThread())};
}

ThreadIdentity Thread::getIdentity() const { return ThreadIdentity{threadId, threadHandle}; }

RCHandle<ThreadGroup> Thread::getThreadGroup() const { return group; }

int32_t Thread::getPriority() const
{
    bool ok = false;
    const int32_t system = QVPlatform::getThreadPriority(threadHandle, &ok);
    return ok ? fromSystemPriority(system) : 5;
}

void Thread::setPriority(int32_t priority)
{
    if (priority < 1 || priority > 10)
        throw IllegalArgumentException(u"priority out of range");
    if (group && priority > group->getMaxPriority())
        priority = group->getMaxPriority();
    QVPlatform::setThreadPriority(threadHandle, toSystemPriority(priority));
    prepareText();
}

void Thread::prepareText()
{
    const std::string text = toString();
    const int next = 1 - preparedIndex.load(std::memory_order_relaxed);
    char* buffer = preparedText[next];
    const size_t size = std::min(text.size(), sizeof preparedText[next] - 1);
    std::memcpy(buffer, text.data(), size);
    buffer[size] = '\0';
    preparedIndex.store(next, std::memory_order_release);
}

const char* Thread::preparedTextOfCurrent()
{
    const Thread* thread = current();
    if (thread == nullptr)
        return nullptr;
    const int index = thread->preparedIndex.load(std::memory_order_acquire);
    return thread->preparedText[index][0] != '\0' ? thread->preparedText[index] : nullptr;
}

std::string Thread::toString() const
{
    return "Thread[" + name + "," + std::to_string(getPriority()) + "," +
           (group ? group->getName() : std::string()) + "]";
}

std::string Thread::describe() const
{
    std::string text = toString() + "\n";
    if (threadId != QVPlatform::currentThreadId()) {
        StackTrace stack(threadHandle);
        text += stack.toText();
    }
    return text;
}

void initializeThreads()
{
    static const bool done = [] {
        currentSlot.store(QVPlatform::tlsAlloc(onThreadExit), std::memory_order_release);
        // Nothing queues asynchronous calls to threads here, so there is no
        // entry point to look up for them.
        auto* main = new Thread(Thread::identityOfCallingThread(), true);
        // The main thread pointer keeps its own reference: the object stays
        // valid even if the adopting thread ends.
        main->addReference();
        mainThreadObject.store(main, std::memory_order_release);
        return true;
    }();
    (void)done;
}

}  // namespace QVS
