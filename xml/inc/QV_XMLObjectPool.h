#pragma once

#include <cstddef>

// Memory for the many small objects of element trees (elements, their child
// lists, attribute tables and their entries), in size classes carved from
// large blocks, aligned to 8 bytes (a class that needs more stays out).
// Freed objects are reused; when the last live object goes (a converted
// document deleted), the blocks go back to the system but one, kept for the
// next document. Requests beyond the largest class, and every request in a
// sanitizer build (so that use-after-free stays visible), go to the global
// operator new. Safe from any thread.
class QV_XMLObjectPool {
public:
    // What every object is aligned to: tagged words keep their tag below it.
    static constexpr std::size_t kAlignment = 8;

    static void* Allocate(std::size_t size);
    // size: the size given to Allocate.
    static void Free(void* object, std::size_t size) noexcept;
    // Blocks held (for tests): 0 before first use.
    static std::size_t BlockCount();

#ifndef NDEBUG
    // For the allocation-failure tests, in builds with assertions only: while
    // a hook is set, refuse(size) runs before every Allocate the pool serves
    // (the others reach operator new), which throws std::bad_alloc (as a
    // refused block does) when it answers true, and freed(size) after every
    // Free of such an object.
    struct FailureHook {
        bool (*refuse)(std::size_t size);
        void (*freed)(std::size_t size);
    };
    static void SetFailureHook(const FailureHook* hook);
#endif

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
