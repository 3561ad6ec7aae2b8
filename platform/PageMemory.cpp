#include "platform/PageMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace QVPlatform {

void* allocatePages(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void releasePages(void* pages, size_t bytes)
{
    if (pages != nullptr && bytes != 0)
        ::munmap(pages, bytes);
}

void* allocateAlignedPages(size_t bytes)
{
    if (bytes == 0 || (bytes & (bytes - 1)) != 0)
        return nullptr;
    // Twice the size holds an aligned stretch; the rest goes back at once.
    auto* reserved = static_cast<char*>(allocatePages(2 * bytes));
    if (reserved == nullptr)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(reserved);
    char* aligned = reserved + ((bytes - start % bytes) % bytes);
    releasePages(reserved, static_cast<size_t>(aligned - reserved));
    releasePages(aligned + bytes, static_cast<size_t>(reserved + 2 * bytes - (aligned + bytes)));
#ifdef MADV_HUGEPAGE
    // Only a wish: where large pages are off or none is free, small ones serve.
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
    return aligned;
}

}  // namespace QVPlatform
