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

    // One line per address: symbolize(address) and a line break. Return
    // addresses are looked up at the call they follow.
    void write(std::ostream& out) const;
    std::string toText() const;
    // The same lines written straight to a file descriptor; async-signal-safe
    // after prime().
    void write(int fd) const;

    // The enclosing function's name, then " @ <line> '<file>'" where debug
    // information has the line; empty when neither is found.
    static std::string symbolize(void* address);

    // Makes capture and symbol lookup ready ahead of time, so that inside a
    // signal handler they allocate nothing.
    static void prime();

private:
    __attribute__((noinline)) void captureCallingThread(int skip);
    // Line i without its line break; returns its length.
    size_t describe(int i, char* out, size_t capacity) const;

    void* addresses[MaxFrames];
    int count = 0;
    // From a fault's context: the first address is the faulting instruction
    // itself, not a return address.
    bool firstIsExact = false;
};

}  // namespace QVS
