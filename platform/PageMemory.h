#pragma once

#include <cstddef>

namespace QVPlatform {

// Whole pages straight from the system, outside the heap: a block that must
// not sit between heap blocks and stop them growing in place. Null when
// refused. Give back with the same size.
void* allocatePages(size_t bytes);
void releasePages(void* pages, size_t bytes);

// The same, aligned to their size (a power of two, whole pages), and backed
// with the system's large pages where it offers them on request: for a block
// that is filled whole and soon, which the system then clears in one step
// instead of a page at a time. Give back with releasePages.
void* allocateAlignedPages(size_t bytes);

}  // namespace QVPlatform
