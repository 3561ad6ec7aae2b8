#pragma once

#include <cstddef>
#include <new>

#include "xml/inc/QV_XMLObjectPool.h"

// A standard allocator over the pool's buffers (QV_XMLObjectPool::
// AllocateBuffer), for containers of a conversion that grow with the
// document: large ones live apart from the heap.
template <class T>
class QV_XMLBufferAllocator {
public:
    using value_type = T;
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "buffers are aligned as operator new aligns");

    QV_XMLBufferAllocator() noexcept = default;
    template <class U>
    QV_XMLBufferAllocator(const QV_XMLBufferAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(QV_XMLObjectPool::AllocateBuffer(n * sizeof(T)));
    }
    void deallocate(T* buffer, std::size_t n) noexcept { QV_XMLObjectPool::FreeBuffer(buffer, n * sizeof(T)); }

    template <class U>
    bool operator==(const QV_XMLBufferAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const QV_XMLBufferAllocator<U>&) const noexcept
    {
        return false;
    }
};
