#include "tests/allocation/FailingAllocator.h"

#include <execinfo.h>
#include <sched.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "xml/inc/QV_XMLObjectPool.h"

// The program is linked with --wrap for malloc, calloc, realloc and free,
// and for mmap and munmap: the libraries' calls come to the __wrap_
// functions, which reach the C library (or the sanitizer's allocator)
// through the __real_ ones.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
void* __real_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset);
int __real_munmap(void* address, size_t length);
int __real_sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set);
}

namespace {

std::atomic<int64_t> live{0};

// Set while a Refusal lives; the rest is written before it is set and read
// after, by the Refusal's thread and by the workers it starts.
std::atomic<bool> armed{false};
int refuseOn = 0;
uint64_t refuseAt = 0;
std::atomic<bool> refused{false};
// Which Refusal a thread was numbered in, and its number: 0 for the
// Refusal's own, which counts from its start, and workers from 1, which
// count from their first allocation.
std::atomic<uint64_t> refusals{0};
std::atomic<int> workers{0};
thread_local uint64_t numberedIn = 0;
thread_local int threadNumber = 0;
thread_local uint64_t counted = 0;
// The stack being printed allocates: not counted.
thread_local bool tracing = false;

// Counts one allocation of the calling thread; true when it is to fail.
bool refuseNext()
{
    if (!armed.load() || tracing)
        return false;
    if (numberedIn != refusals.load()) {
        numberedIn = refusals.load();
        threadNumber = ++workers;
        counted = 0;
    }
    if (++counted != refuseAt || threadNumber != refuseOn)
        return false;
    refused = true;
    // QUORIN_REFUSAL_TRACE=N prints where the Nth allocation was refused.
    const char* trace = std::getenv("QUORIN_REFUSAL_TRACE");
    if (trace != nullptr && std::strtoull(trace, nullptr, 10) == refuseAt) {
        tracing = true;
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
        tracing = false;
    }
    return true;
}

void* allocate(size_t size)
{
    if (refuseNext())
        return nullptr;
    void* block = __real_malloc(size == 0 ? 1 : size);
    if (block != nullptr)
        ++live;
    return block;
}

void release(void* block)
{
    if (block == nullptr)
        return;
    --live;
    __real_free(block);
}

// The pool's blocks and large buffers are pages, not heap: each it asks for
// counts as one allocation that may be refused, though not as one live. Its
// objects are seen one by one only in the address sanitizer's build, where
// each takes a marker from operator new.
bool watchPool()
{
    static const bool installed = (QV_XMLObjectPool::SetBlockGate([] { return !refuseNext(); }), true);
    return installed;
}

}  // namespace

namespace allocfail {

Refusal::Refusal(uint64_t refuse, int worker)
{
    watchPool();
    refuseOn = worker;
    refuseAt = refuse;
    refused = false;
    workers = 0;
    numberedIn = ++refusals;
    threadNumber = 0;
    counted = 0;
    armed = true;
}

Refusal::~Refusal()
{
    // The operation has joined its workers by now.
    armed = false;
}

bool Refusal::Refused() const
{
    return refused.load();
}

int Refusal::Workers() const
{
    return workers.load();
}

int64_t Live()
{
    watchPool();
    return live.load();
}

}  // namespace allocfail

void* operator new(size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, size_t) noexcept
{
    release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

extern "C" {

void* __wrap_malloc(size_t size)
{
    return allocate(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    if (refuseNext())
        return nullptr;
    void* block = __real_calloc(count, size);
    if (block != nullptr)
        ++live;
    return block;
}

void* __wrap_realloc(void* block, size_t size)
{
    if (block == nullptr)
        return allocate(size);
    if (refuseNext())
        return nullptr;
    return __real_realloc(block, size == 0 ? 1 : size);
}

void __wrap_free(void* block)
{
    release(block);
}

// Pages the libraries map for themselves: the pool's (which pass its gate
// first, so each counts twice), the chunks a flate worker and its caller
// pass each other, a thread's alternate signal stack.
void* __wrap_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    if (refuseNext()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    void* mapping = __real_mmap(address, length, protection, flags, fd, offset);
    if (mapping != MAP_FAILED)
        ++live;
    return mapping;
}

int __wrap_munmap(void* address, size_t length)
{
    const int result = __real_munmap(address, length);
    if (result == 0)
        --live;
    return result;
}

// Whether the process may use more than one processor decides whether
// workers start: this program says it may, wherever it runs.
int __wrap_sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set)
{
    const int result = __real_sched_getaffinity(pid, size, set);
    if (result == 0 && CPU_COUNT_S(size, set) < 2) {
        CPU_SET_S(0, size, set);
        CPU_SET_S(1, size, set);
    }
    return result;
}

}  // extern "C"
