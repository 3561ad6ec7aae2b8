#include "xml/inc/QV_XMLObjectPool.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <thread>

#include "platform/PageMemory.h"

// gcc announces the address sanitizer with a macro, clang only through
// __has_feature (which gcc 12 lacks, hence the nesting).
#if defined(__SANITIZE_ADDRESS__)
#define QV_XML_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_XML_POOL_ASAN 1
#endif
#endif
#ifdef QV_XML_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif
#ifndef __cpp_sized_deallocation
// clang before 16 declares it only when asked to call it on its own (the C++
// library defines it either way); the address sanitizer's allocator checks
// the size it is given.
void operator delete(void* memory, std::size_t bytes) noexcept;
#endif

namespace {

// Tree objects hold pointers and 64-bit numbers at most: 8-byte steps fit
// them without padding each to 16.
constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kBlockBytes = QV_XMLObjectPool::BlockBytes;
static_assert(kGranule % QV_XMLObjectPool::kAlignment == 0, "objects keep the alignment promised");

#ifdef QV_XML_POOL_ASAN
// Under the address sanitizer, what the pool holds free stays poisoned as
// the heap's free memory does: uncarved block space, objects on free lists,
// the bytes of an object past the size asked for. A use after free is
// reported as a use of poisoned memory. Each object also gets a poisoned
// word in front, which stops a run off the end of the object before it, and
// holds the object's leak marker: one heap byte allocated with the object
// and freed with it. Pool memory is not heap, so the leak checker never
// looks into it and finds the marker of an object never freed unreferenced:
// it reports that leak with the stack that allocated the object. An object
// freed twice frees its marker twice, which is reported as a double free.
constexpr std::size_t kHeader = kGranule;

void poison(const void* memory, std::size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(memory, bytes);
}

void unpoison(const void* memory, std::size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
}
#else
constexpr std::size_t kHeader = 0;

inline void poison(const void*, std::size_t) {}
inline void unpoison(const void*, std::size_t) {}
#endif

// A slot is an object with its header: the largest request and its header
// fill the largest class.
constexpr std::size_t kLargestSlot = kLargest + kHeader;
constexpr std::size_t kClasses = kLargestSlot / kGranule;

// A free object holds the link of its list in its first word (after the
// header, which keeps its marker for the double-free check).
struct FreeObject {
    FreeObject* next;
};

// The pool reads and writes the link of a free object; everyone else finds
// it poisoned.
inline FreeObject* nextOf(FreeObject* object)
{
    unpoison(object, sizeof(FreeObject));
    FreeObject* next = object->next;
    poison(object, sizeof(FreeObject));
    return next;
}

inline void setNext(FreeObject* object, FreeObject* next)
{
    unpoison(object, sizeof(FreeObject));
    object->next = next;
    poison(object, sizeof(FreeObject));
}

struct alignas(kGranule) Block {
    Block* next;
};

// What the thread holding the cache (see ThreadCache) uses without the
// lock: its own free lists and a stretch of a block to carve from, so that
// objects keep the order they are asked for in, as with the lock.
struct CacheState {
    unsigned depth = 0;           // the holder's live ThreadCache objects
    std::ptrdiff_t handedOut = 0; // objects it gave out less those it took back
    FreeObject* heads[kClasses] = {};
    FreeObject* tails[kClasses] = {};
    char* cursor = nullptr;
    char* limit = nullptr;
};

struct Pool {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    // Changed under the lock only; the cache holder peeks at them without it.
    std::atomic<FreeObject*> freeLists[kClasses] = {};
    Block* blocks = nullptr;   // newest first; the carving happens in the newest
    Block* spare = nullptr;    // kept when everything went, taken before new ones
    std::size_t spareCount = 0;
    char* cursor = nullptr;
    char* limit = nullptr;
    // Objects out, apart from those the cache holder counts; negative while
    // others free what the holder gave out. Everything is free when it is 0
    // and no thread holds the cache.
    std::ptrdiff_t live = 0;
    std::size_t blockCount = 0;   // in `blocks`
    // The thread holding the cache, 0 for none; set and cleared under the
    // lock by that thread only, so a thread that reads itself here holds it.
    std::atomic<std::uintptr_t> owner{0};
    std::atomic<QV_XMLObjectPool::BlockGate> gate{nullptr};
    CacheState cache;
};

// The bytes of the paged buffers held; constant-initialized, so that it is
// read without making the pool (an allocation, itself counted in tests).
std::atomic<std::size_t> pagedBuffers{0};

// Never destroyed: objects may be deleted during static destruction.
// Inlined: every tree object passes here twice.
inline __attribute__((always_inline)) Pool& pool()
{
    static Pool* instance = new Pool;
    return *instance;
}

class Lock {
public:
    explicit Lock(Pool& p) : p(p)
    {
        while (p.busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~Lock() { p.busy.clear(std::memory_order_release); }

private:
    Pool& p;
};

// A number of the running thread that no other live thread shares: its
// thread pointer where the compiler reads it without a call.
std::uintptr_t currentThread()
{
#if defined(__has_builtin)
#if __has_builtin(__builtin_thread_pointer)
#define QV_XML_POOL_THREAD_POINTER 1
    return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
#endif
#endif
#ifndef QV_XML_POOL_THREAD_POINTER
    return std::hash<std::thread::id>()(std::this_thread::get_id()) | 1;
#endif
}

// The class of a request of `size` bytes; 0 takes the room of 1, so that a
// free object of any class has room for its link.
std::size_t classOf(std::size_t size)
{
    return (size == 0 ? 0 : (size - 1) / kGranule) + kHeader / kGranule;
}

constexpr std::size_t slotBytes(std::size_t index)
{
    return (index + 1) * kGranule;
}

// The object in a slot carved at `slot`.
inline char* objectAt(char* slot)
{
    return slot + kHeader;
}

// Whole pages apart from the heap, if the gate lets them be taken.
void* takePages(Pool& p, std::size_t bytes, void* (*allocate)(std::size_t))
{
    const QV_XMLObjectPool::BlockGate gate = p.gate.load(std::memory_order_relaxed);
    void* memory = gate == nullptr || gate() ? allocate(bytes) : nullptr;
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

// A spare, else whole pages apart from the heap: what the heap grew to for
// a document goes back to the system once the document is gone, which a
// block kept above it at the heap's top would prevent. Blocks are carved
// whole and soon, so their pages are made at once.
void newBlock(Pool& p)
{
    Block* block = p.spare;
    if (block != nullptr) {
        p.spare = block->next;
        --p.spareCount;
    } else {
        block = static_cast<Block*>(takePages(p, kBlockBytes, QVPlatform::allocatePopulatedPages));
    }
    ++p.blockCount;
    block->next = p.blocks;
    p.blocks = block;
    p.cursor = reinterpret_cast<char*>(block) + sizeof(Block);
    p.limit = reinterpret_cast<char*>(block) + kBlockBytes;
    poison(p.cursor, static_cast<std::size_t>(p.limit - p.cursor));
}

void releaseBlock(Block* block)
{
    unpoison(block, kBlockBytes);
    QVPlatform::releasePages(block, kBlockBytes);
}

char* carve(Pool& p, std::size_t bytes)
{
    if (static_cast<std::size_t>(p.limit - p.cursor) < bytes)
        newBlock(p);
    char* slot = p.cursor;
    p.cursor += bytes;
    return objectAt(slot);
}

void pushShared(Pool& p, std::size_t index, FreeObject* object)
{
    setNext(object, p.freeLists[index].load(std::memory_order_relaxed));
    p.freeLists[index].store(object, std::memory_order_relaxed);
}

// What is left of the cache holder's stretch goes on the shared free lists
// as objects of the classes that fit it (under the lock).
void spillStretch(Pool& p, CacheState& c)
{
    while (c.limit - c.cursor >= static_cast<std::ptrdiff_t>(kGranule + kHeader)) {
        const std::size_t left = static_cast<std::size_t>(c.limit - c.cursor);
        const std::size_t piece = left < kLargestSlot ? left - left % kGranule : kLargestSlot;
        pushShared(p, piece / kGranule - 1, reinterpret_cast<FreeObject*>(objectAt(c.cursor)));
        c.cursor += piece;
    }
}

// Everything is free: the newest block is carved again from its start, and
// so many more stay for the next document that one of a few megabytes
// converts without the system handing out and clearing fresh pages; the
// rest go back.
void reset(Pool& p)
{
    for (std::atomic<FreeObject*>& list : p.freeLists)
        list.store(nullptr, std::memory_order_relaxed);
    if (p.blocks == nullptr)
        return;
    Block* kept = p.blocks;
    for (Block* block = kept->next; block != nullptr;) {
        Block* next = block->next;
        if (p.spareCount + 1 < QV_XMLObjectPool::KeptBlocks) {
            block->next = p.spare;
            p.spare = block;
            ++p.spareCount;
        } else {
            releaseBlock(block);
        }
        block = next;
    }
    kept->next = nullptr;
    p.blockCount = 1;
    p.cursor = reinterpret_cast<char*>(kept) + sizeof(Block);
    p.limit = reinterpret_cast<char*>(kept) + kBlockBytes;
    poison(p.cursor, static_cast<std::size_t>(p.limit - p.cursor));
}

// The cache holder's allocation when its own list is empty: objects freed
// earlier first (a few at once), else the rest of the current block, taken
// whole so that the holder carves on without the lock.
void* refill(Pool& p, CacheState& c, std::size_t index)
{
    const std::size_t bytes = slotBytes(index);
    Lock lock(p);
    if (FreeObject* reused = p.freeLists[index].load(std::memory_order_relaxed)) {
        FreeObject* last = reused;
        for (int n = 1; n < 16 && nextOf(last) != nullptr; ++n)
            last = nextOf(last);
        p.freeLists[index].store(nextOf(last), std::memory_order_relaxed);
        setNext(last, nullptr);
        c.heads[index] = nextOf(reused);
        if (c.heads[index] != nullptr)
            c.tails[index] = last;
        return reused;
    }
    // What is left of the holder's stretch cannot take this object.
    spillStretch(p, c);
    if (static_cast<std::size_t>(p.limit - p.cursor) < bytes)
        newBlock(p);
    c.cursor = p.cursor;
    c.limit = p.limit;
    p.cursor = p.limit;
    char* slot = c.cursor;
    c.cursor += bytes;
    return objectAt(slot);
}

// The paths that take the lock, apart from the cache holder's few steps, so
// that those stay short.
__attribute__((noinline)) void* allocateLocked(Pool& p, std::size_t index)
{
    Lock lock(p);
    void* object;
    if (FreeObject* reused = p.freeLists[index].load(std::memory_order_relaxed)) {
        p.freeLists[index].store(nextOf(reused), std::memory_order_relaxed);
        object = reused;
    } else {
        object = carve(p, slotBytes(index));
    }
    ++p.live;
    return object;
}

__attribute__((noinline)) void* refillHolder(Pool& p, std::size_t index)
{
    CacheState& c = p.cache;
    void* object = refill(p, c, index);
    ++c.handedOut;
    return object;
}

__attribute__((noinline)) void freeLocked(Pool& p, std::size_t index, FreeObject* freed)
{
    Lock lock(p);
    if (--p.live == 0 && p.owner.load(std::memory_order_relaxed) == 0) {
        reset(p);
        return;
    }
    pushShared(p, index, freed);
}

inline __attribute__((always_inline)) void* take(std::size_t index)
{
    Pool& p = pool();
    if (p.owner.load(std::memory_order_relaxed) != currentThread())
        return allocateLocked(p, index);
    CacheState& c = p.cache;
    const std::size_t bytes = slotBytes(index);
    void* object;
    if (FreeObject* reused = c.heads[index]) {
        c.heads[index] = nextOf(reused);
        object = reused;
    } else if (p.freeLists[index].load(std::memory_order_relaxed) == nullptr &&
               static_cast<std::size_t>(c.limit - c.cursor) >= bytes) {
        object = objectAt(c.cursor);
        c.cursor += bytes;
    } else {
        return refillHolder(p, index);
    }
    ++c.handedOut;
    return object;
}

// The object is poisoned already.
inline __attribute__((always_inline)) void give(std::size_t index, FreeObject* freed)
{
    Pool& p = pool();
    if (p.owner.load(std::memory_order_relaxed) != currentThread()) {
        freeLocked(p, index, freed);
        return;
    }
    CacheState& c = p.cache;
    --c.handedOut;
    setNext(freed, c.heads[index]);
    if (c.heads[index] == nullptr)
        c.tails[index] = freed;
    c.heads[index] = freed;
}

#ifdef QV_XML_POOL_ASAN
inline void** markerOf(void* object)
{
    return reinterpret_cast<void**>(static_cast<char*>(object) - kHeader);
}
#endif

}  // namespace

void* QV_XMLObjectPool::Allocate(std::size_t size)
{
    if (size > kLargest)
        return AllocateBuffer(size);
    const std::size_t index = classOf(size);
#ifdef QV_XML_POOL_ASAN
    void* marker = ::operator new(1);
    void* object;
    try {
        object = take(index);
    } catch (...) {
        ::operator delete(marker);
        throw;
    }
    void** header = markerOf(object);
    unpoison(header, kHeader);
    *header = marker;
    poison(header, kHeader);
    unpoison(object, size);
    return object;
#else
    return take(index);
#endif
}

void QV_XMLObjectPool::Free(void* object, std::size_t size) noexcept
{
    if (object == nullptr)
        return;
    if (size > kLargest) {
        FreeBuffer(object, size);
        return;
    }
    const std::size_t index = classOf(size);
#ifdef QV_XML_POOL_ASAN
    void** header = markerOf(object);
    unpoison(header, kHeader);
    void* marker = *header;
    poison(header, kHeader);
    ::operator delete(marker);
    poison(object, slotBytes(index) - kHeader);
#endif
    give(index, static_cast<FreeObject*>(object));
}

void* QV_XMLObjectPool::AllocateBuffer(std::size_t size)
{
#ifndef QV_XML_POOL_ASAN
    // A buffer this large is filled or copied through: the calls that map
    // and unmap its pages cost little beside that. Its pages are made as
    // they are first written (a list that doubled may never fill its top
    // half).
    if (size >= PagedBufferBytes) {
        pagedBuffers.fetch_add(size, std::memory_order_relaxed);
        try {
            return takePages(pool(), size, QVPlatform::allocatePages);
        } catch (...) {
            pagedBuffers.fetch_sub(size, std::memory_order_relaxed);
            throw;
        }
    }
#endif
    return ::operator new(size);
}

void QV_XMLObjectPool::FreeBuffer(void* buffer, std::size_t size) noexcept
{
    if (buffer == nullptr)
        return;
#ifndef QV_XML_POOL_ASAN
    if (size >= PagedBufferBytes) {
        QVPlatform::releasePages(buffer, size);
        pagedBuffers.fetch_sub(size, std::memory_order_relaxed);
        return;
    }
#endif
    ::operator delete(buffer, size);
}

QV_XMLObjectPool::ThreadCache::ThreadCache() noexcept
{
    Pool& p = pool();
    const std::uintptr_t me = currentThread();
    if (p.owner.load(std::memory_order_relaxed) != me) {
        Lock lock(p);
        if (p.owner.load(std::memory_order_relaxed) != 0)
            return;   // another thread holds it: this one takes the lock per object
        p.owner.store(me, std::memory_order_relaxed);
    }
    ++p.cache.depth;
    holds = true;
}

QV_XMLObjectPool::ThreadCache::~ThreadCache()
{
    if (!holds)
        return;
    Pool& p = pool();
    CacheState& c = p.cache;
    if (--c.depth > 0)
        return;
    Lock lock(p);
    for (std::size_t index = 0; index < kClasses; ++index) {
        if (c.heads[index] == nullptr)
            continue;
        setNext(c.tails[index], p.freeLists[index].load(std::memory_order_relaxed));
        p.freeLists[index].store(c.heads[index], std::memory_order_relaxed);
        c.heads[index] = nullptr;
    }
    // The uncarved rest goes back where nobody carved after it, else onto
    // the free lists in pieces.
    if (c.limit == p.limit && p.cursor == p.limit)
        p.cursor = c.cursor;
    else
        spillStretch(p, c);
    c.cursor = c.limit = nullptr;
    p.live += c.handedOut;
    c.handedOut = 0;
    p.owner.store(0, std::memory_order_relaxed);
    if (p.live == 0)
        reset(p);
}

std::size_t QV_XMLObjectPool::BlockCount()
{
    Pool& p = pool();
    Lock lock(p);
    return p.blockCount;
}

std::size_t QV_XMLObjectPool::PagedBuffersHeld()
{
    return pagedBuffers.load(std::memory_order_relaxed);
}

void QV_XMLObjectPool::SetBlockGate(BlockGate gate) noexcept
{
    pool().gate.store(gate, std::memory_order_relaxed);
}
