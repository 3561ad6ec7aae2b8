#pragma once

#include <cstddef>

// Memory for the many small objects of element trees (elements, their child
// lists, attribute tables and their entries), in size classes carved from
// blocks of whole pages taken apart from the heap, aligned to 8 bytes (a
// class that needs more stays out). Freed objects are reused; when the last
// live object goes (a converted document deleted), the blocks go back to the
// system but a few (KeptBlocks), kept for the next document. Requests beyond
// the largest class are buffers (see AllocateBuffer). Under the address
// sanitizer, what the pool holds free is poisoned, and an object never freed
// is reported as a leak. Safe from any thread.
class QV_XMLObjectPool {
public:
    // What every object is aligned to: tagged words keep their tag below it.
    static constexpr std::size_t kAlignment = 8;

    static void* Allocate(std::size_t size);
    // size: the size given to Allocate.
    static void Free(void* object, std::size_t size) noexcept;

    // Buffers that grow with a document and live while it converts (child
    // lists, the parser's tables, work lists of the writers), aligned for
    // any type: from PagedBufferBytes on, whole pages apart from the heap,
    // else from the global operator new. The heap's allocator maps a large
    // block on its own, but once such a block is freed it maps only blocks
    // larger than that one and keeps up to twice its size free at the top of
    // the heap: after one large document the host's next large objects (the
    // converted result among them) would come from the heap and stay
    // resident once freed. Under the address sanitizer every buffer comes
    // from operator new, where the sanitizer sees overruns, leaks and a
    // size that differs when it is freed. Throws std::bad_alloc.
    static void* AllocateBuffer(std::size_t size);
    // size: the size given to AllocateBuffer.
    static void FreeBuffer(void* buffer, std::size_t size) noexcept;
    static constexpr std::size_t PagedBufferBytes = std::size_t(256) << 10;
    // Blocks are this large; this many are kept (resident) once everything
    // is free.
    static constexpr std::size_t BlockBytes = std::size_t(2) << 20;
    static constexpr std::size_t KeptBlocks = 4;
    // Blocks carved from (for tests and benchmarks), not counting those kept
    // for the next document: 0 before first use, 1 once everything is free.
    static std::size_t BlockCount();

    // For tests of allocation failure and of memory use: asked before each
    // block or paged buffer is taken from the system (a buffer counts in
    // PagedBuffersHeld by then); false refuses it as the system would, and
    // the allocation that needed it throws std::bad_alloc. Null (the
    // default) refuses nothing.
    using BlockGate = bool (*)();
    static void SetBlockGate(BlockGate gate) noexcept;
    // The bytes of the paged buffers held, which the heap does not count
    // (for tests of memory use).
    static std::size_t PagedBuffersHeld();

    // While one lives on a thread (they nest), that thread allocates and
    // frees through free lists of the cache, which take objects from the
    // shared pool in batches: building or deleting a tree then takes the
    // pool's lock a few times instead of once per object. One thread holds
    // the cache at a time; others meanwhile go the usual way. Objects on its
    // lists count as in use until the outermost one goes and hands them all
    // back, so the blocks go back to the system then if no tree is left.
    class ThreadCache {
    public:
        ThreadCache() noexcept;
        ~ThreadCache();
        ThreadCache(const ThreadCache&) = delete;
        ThreadCache& operator=(const ThreadCache&) = delete;

    private:
        bool holds = false;
    };
};

// Class-level allocation through the pool. A class hierarchy names it once,
// in its base, whose destructor must then be virtual so that delete passes
// the size of the whole object.
#define QV_XML_POOLED_ALLOCATION                                                              \
    static void* operator new(std::size_t size) { return QV_XMLObjectPool::Allocate(size); } \
    static void operator delete(void* object, std::size_t size) noexcept                      \
    {                                                                                         \
        QV_XMLObjectPool::Free(object, size);                                                 \
    }
