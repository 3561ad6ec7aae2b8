#include "platform/AlternateSignalStack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace QVPlatform {

namespace {

// Room for the fault report: symbol and line lookups and name demangling run
// on this stack. Only the pages a report touches are ever committed.
constexpr size_t reportStackBytes = 256 * 1024;

size_t pageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

size_t usableBytes()
{
    const long minimum = ::sysconf(_SC_SIGSTKSZ);
    const size_t page = pageSize();
    size_t bytes = minimum > 0 && static_cast<size_t>(minimum) > reportStackBytes ? static_cast<size_t>(minimum)
                                                                                  : reportStackBytes;
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* provideAlternateSignalStack()
{
    stack_t current;
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
        return nullptr;
    // One guard page below: a report that overruns the stack faults instead
    // of writing over whatever lies beneath.
    const size_t guard = pageSize();
    const size_t usable = usableBytes();
    void* mapping = ::mmap(nullptr, guard + usable, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    ::mprotect(mapping, guard, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + guard;
    stack.ss_size = usable;
    stack.ss_flags = 0;
    if (::sigaltstack(&stack, nullptr) != 0) {
        ::munmap(mapping, guard + usable);
        return nullptr;
    }
    return stack.ss_sp;
}

void releaseAlternateSignalStack(void* stack)
{
    if (stack == nullptr)
        return;
    stack_t current;
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    const size_t guard = pageSize();
    ::munmap(static_cast<char*>(stack) - guard, guard + usableBytes());
}

}  // namespace QVPlatform
