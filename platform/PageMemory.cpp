#include "platform/PageMemory.h"

#include <sys/mman.h>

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

void* allocatePopulatedPages(size_t bytes)
{
    void* pages = allocatePages(bytes);
#ifdef MADV_POPULATE_WRITE
    // The pages are filled whole and soon: they are made in one call rather
    // than one fault each. Only a wish (older systems refuse it). Large
    // pages would be cheaper still, but asking for them lets a fault stall
    // while the system compacts memory, in the host's process.
    if (pages != nullptr)
        ::madvise(pages, bytes, MADV_POPULATE_WRITE);
#endif
    return pages;
}

}  // namespace QVPlatform
