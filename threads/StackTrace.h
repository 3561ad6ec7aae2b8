#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "platform/Handle.h"

namespace QVS {

// Return addresses of a thread's stack, innermost first.
class StackTrace {
public:
    static constexpr int MaxFrames = 255;

    // The calling thread's stack, from the caller of this constructor on.
    __attribute__((noinline)) StackTrace();
    // The stack of the thread behind the handle. The pseudo handle, or a
    // handle of the calling thread, gives the calling thread's stack; other
    // threads' stacks cannot be read here and give none.
    __attribute__((noinline)) explicit StackTrace(QVPlatform::Handle thread);
    // The stack from the processor state of a fault (a ucontext_t), taken on
    // the faulting thread inside its signal; from the faulting instruction
    // outwards. Without a context, empty.
    explicit StackTrace(const void* context);

    int getCount() const { return count; }
    void* getAddress(int i) const { return addresses[i]; }

    // One line per address: symbolize(address) and a line break.
    void write(std::ostream& out) const;
    std::string toText() const;

    // The function's name, or empty when it cannot be found. Source lines are
    // not available here.
    static std::string symbolize(void* address);

    // Makes the first capture ready ahead of time, so that a capture inside a
    // signal handler allocates nothing.
    static void prime();

private:
    __attribute__((noinline)) void captureCallingThread(int skip);

    void* addresses[MaxFrames];
    int count = 0;
};

}  // namespace QVS
