#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/PageMemory.h"

// Aligned pages start at a multiple of their size, whole and writable from
// end to end; a size that is no power of two is refused.
TEST(PageMemory, AlignedPagesAreAlignedToTheirSize)
{
    for (size_t bytes : {size_t(64) << 10, size_t(2) << 20, size_t(4) << 20}) {
        SCOPED_TRACE(bytes);
        auto* pages = static_cast<unsigned char*>(QVPlatform::allocateAlignedPages(bytes));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pages) % bytes, 0u);
        std::memset(pages, 0xA5, bytes);
        EXPECT_EQ(pages[0], 0xA5);
        EXPECT_EQ(pages[bytes - 1], 0xA5);
        QVPlatform::releasePages(pages, bytes);
    }
    EXPECT_EQ(QVPlatform::allocateAlignedPages(size_t(3) << 20), nullptr);
    EXPECT_EQ(QVPlatform::allocateAlignedPages(0), nullptr);
}
