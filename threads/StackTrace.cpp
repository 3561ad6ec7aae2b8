#include "threads/StackTrace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>

#include <cstdlib>
#include <sstream>

#include "platform/ThreadHandle.h"
#include "platform/ThreadId.h"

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

void StackTrace::write(std::ostream& out) const
{
    for (int i = 0; i < count; ++i)
        out << symbolize(addresses[i]) << '\n';
}

std::string StackTrace::toText() const
{
    std::ostringstream out;
    write(out);
    return out.str();
}

std::string StackTrace::symbolize(void* address)
{
    Dl_info info;
    if (::dladdr(address, &info) == 0 || info.dli_sname == nullptr)
        return std::string();
    int status = -1;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::free(demangled);
    if (name.size() > 255)
        name.resize(255);
    return name;
}

void StackTrace::prime()
{
    // The first backtrace loads the unwinder, which allocates.
    void* frames[2];
    ::backtrace(frames, 2);
}

}  // namespace QVS
