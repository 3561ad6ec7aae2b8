#include "threads/StackTrace.h"

#include <execinfo.h>
#include <ucontext.h>

#include <unistd.h>

#include <sstream>

#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"
#include "threads/SymbolLookup.h"

namespace QVS {

namespace {

// The faulting instruction of a signal's processor state.
void* instructionPointer(const void* context)
{
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return nullptr;
#endif
}

}  // namespace

StackTrace::StackTrace() { captureCallingThread(1); }

StackTrace::StackTrace(QVPlatform::Handle thread)
{
    if (QVPlatform::getThreadId(thread) == QVPlatform::currentThreadId())
        captureCallingThread(1);
}

StackTrace::StackTrace(const void* context)
{
    if (context == nullptr)
        return;
    void* const pc = instructionPointer(context);
    if (pc == nullptr)
        return;
    firstIsExact = true;
    // The handler's own frames come first; the faulting frame starts at the
    // instruction the context names.
    void* frames[MaxFrames];
    const int n = ::backtrace(frames, MaxFrames);
    int first = 0;
    while (first < n && frames[first] != pc)
        ++first;
    if (first == n) {
        addresses[count++] = pc;  // not on this stack: the fault's own address is all we know
        return;
    }
    for (int i = first; i < n && frames[i] != nullptr; ++i)
        addresses[count++] = frames[i];
}

void StackTrace::captureCallingThread(int skip)
{
    // Frame 0 is this function, then the constructor (skip more as asked).
    const int dropped = 1 + skip;
    void* frames[MaxFrames + 8];
    const int n = ::backtrace(frames, MaxFrames + dropped);
    for (int i = dropped; i < n && frames[i] != nullptr && count < MaxFrames; ++i)
        addresses[count++] = frames[i];
}

namespace {

// A stack line: name up to 255 bytes, " @ ", the line, " '", the file up to
// 1024 bytes, "'".
constexpr size_t lineCapacity = 1400;

}  // namespace

size_t StackTrace::describe(int i, char* out, size_t capacity) const
{
    const bool returnAddress = !(i == 0 && firstIsExact);
    return describeCodeAddress(reinterpret_cast<uintptr_t>(addresses[i]), returnAddress, out, capacity);
}

void StackTrace::write(std::ostream& out) const
{
    initializeSymbolLookup();
    char line[lineCapacity];
    for (int i = 0; i < count; ++i)
        out.write(line, static_cast<std::streamsize>(describe(i, line, sizeof line))) << '\n';
}

std::string StackTrace::toText() const
{
    std::ostringstream out;
    write(out);
    return out.str();
}

void StackTrace::write(int fd) const
{
    char line[lineCapacity + 1];
    for (int i = 0; i < count; ++i) {
        size_t size = describe(i, line, lineCapacity);
        line[size++] = '\n';
        for (const char* p = line; size > 0;) {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0)
                break;
            p += n;
            size -= static_cast<size_t>(n);
        }
    }
}

std::string StackTrace::symbolize(void* address)
{
    initializeSymbolLookup();
    char line[lineCapacity];
    return std::string(line, describeCodeAddress(reinterpret_cast<uintptr_t>(address), false, line, sizeof line));
}

void StackTrace::prime()
{
    // The first backtrace loads the unwinder, which allocates.
    void* frames[2];
    ::backtrace(frames, 2);
    initializeSymbolLookup();
}

}  // namespace QVS
