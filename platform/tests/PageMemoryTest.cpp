#include <gtest/gtest.h>

#include <cstring>

#include "platform/PageMemory.h"

// Populated pages are whole and writable from end to end, and go back.
TEST(PageMemory, PopulatedPagesAreWholeAndWritable)
{
    for (size_t bytes : {size_t(4) << 10, size_t(2) << 20, (size_t(2) << 20) + 4096}) {
        SCOPED_TRACE(bytes);
        auto* pages = static_cast<unsigned char*>(QVPlatform::allocatePopulatedPages(bytes));
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages[0], 0);
        EXPECT_EQ(pages[bytes - 1], 0);
        std::memset(pages, 0xA5, bytes);
        EXPECT_EQ(pages[bytes - 1], 0xA5);
        QVPlatform::releasePages(pages, bytes);
    }
    EXPECT_EQ(QVPlatform::allocatePopulatedPages(0), nullptr);
}
