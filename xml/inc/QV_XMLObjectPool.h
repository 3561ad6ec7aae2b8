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
    static void* Allocate(std::size_t size);
    // size: the size given to Allocate.
    static void Free(void* object, std::size_t size) noexcept;
    // Blocks held (for tests): 0 before first use.
    static std::size_t BlockCount();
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
