#pragma once

#include <cstddef>

namespace QVPlatform {

// Whole pages straight from the system, outside the heap: a block that must
// not sit between heap blocks and stop them growing in place. Null when
// refused. Give back with the same size.
void* allocatePages(size_t bytes);
void releasePages(void* pages, size_t bytes);

// The same, made present at once where the system allows: for pages that
// are filled whole and soon, which then cost one call instead of a fault
// each. Give back with releasePages.
void* allocatePopulatedPages(size_t bytes);

}  // namespace QVPlatform
