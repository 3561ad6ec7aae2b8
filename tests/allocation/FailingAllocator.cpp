#include "tests/allocation/FailingAllocator.h"

#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "xml/inc/QV_XMLObjectPool.h"

// The program is linked with --wrap for malloc, calloc, realloc and free:
// the libraries' calls come to the __wrap_ functions, which reach the C
// library (or the sanitizer's allocator) through the __real_ ones.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace {

std::atomic<int64_t> live{0};

// The calling thread's count while a Refusal lives on it.
thread_local bool armed = false;
thread_local uint64_t counted = 0;
thread_local uint64_t refuseAt = 0;
thread_local bool refused = false;

// Counts one allocation of the calling thread; true when it is to fail.
bool refuseNext()
{
    if (!armed)
        return false;
    if (++counted != refuseAt)
        return false;
    refused = true;
    // QUORIN_REFUSAL_TRACE=N prints where the Nth allocation was refused.
    const char* trace = std::getenv("QUORIN_REFUSAL_TRACE");
    if (trace != nullptr && std::strtoull(trace, nullptr, 10) == refuseAt) {
        armed = false;
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
        armed = true;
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

Refusal::Refusal(uint64_t refuse)
{
    watchPool();
    counted = 0;
    refuseAt = refuse;
    refused = false;
    armed = true;
}

Refusal::~Refusal()
{
    armed = false;
}

bool Refusal::Refused() const
{
    return refused;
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

}  // extern "C"
