#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/CharsetDatabase.h"

namespace {

using namespace QVPlatform;

TEST(CodePage, ValidPagesAndLeadBytes)
{
    EXPECT_EQ(CP_UTF8, GetACP());
    for (uint32_t page : {65001u, 1252u, 932u, 936u, 949u, 950u, 1361u, 28591u, 20127u})
        EXPECT_TRUE(IsValidCodePage(page)) << page;
    for (uint32_t page : {0u, 1200u, 4242u, 65000u})
        EXPECT_FALSE(IsValidCodePage(page)) << page;

    struct Case {
        uint32_t page;
        uint8_t byte;
        bool lead;
    } cases[] = {
        {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false}, {932, 0xE0, true}, {932, 0xFD, false},
        {936, 0x80, false}, {936, 0xFE, true},  {949, 0x81, true},  {950, 0xFF, false},
        {1361, 0x84, true}, {1361, 0xD4, false}, {1361, 0xF9, true}, {1252, 0x81, false}, {65001, 0xC3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lead, IsDBCSLeadByteEx(c.page, c.byte)) << c.page << " " << int(c.byte);
}

TEST(CodePage, ConversionsMeasureFailAndReplace)
{
    char16_t wide[8];
    EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0));  // terminator counted
    EXPECT_EQ(2, MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "h\xC3\xA9", 3, wide, 8));
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8));
    EXPECT_EQ(2, MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8));
    EXPECT_EQ(u'\uFFFD', wide[1]);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2));  // does not fit
    EXPECT_EQ(0, MultiByteToWideChar(4242, 0, "abc", 3, wide, 8));

    char narrow[8];
    bool usedDefault = true;
    EXPECT_EQ(1, WideCharToMultiByte(1252, WC_SEPCHARS, u"\u20AC", 1, narrow, 8, nullptr, &usedDefault));
    EXPECT_EQ('\x80', narrow[0]);
    EXPECT_FALSE(usedDefault);
    EXPECT_EQ(3, WideCharToMultiByte(1252, 0, u"a\U0001F600b", 4, narrow, 8, nullptr, &usedDefault));
    EXPECT_EQ("a?b", std::string(narrow, 3));  // the pair is one unmappable character
    EXPECT_TRUE(usedDefault);
    const char16_t lone[] = {0xD800, u'x'};
    EXPECT_EQ(4, WideCharToMultiByte(CP_UTF8, 0, lone, 2, narrow, 8, nullptr, &usedDefault));
    EXPECT_EQ("\xEF\xBF\xBDx", std::string(narrow, 4));
}

// Exit handlers run after the thread's converters are gone.
TEST(CodePageDeathTest, ConvertsFromExitHandlers)
{
    EXPECT_EXIT(
        {
            char16_t warm[4];
            MultiByteToWideChar(CP_UTF8, 0, "a", 1, warm, 4);
            std::atexit([] {
                char16_t w[4];
                int32_t n = MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", 3, w, 4);
                _exit(n == 2 && w[1] == 0xE9 ? 0 : 1);
            });
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FoldString, LimitedCompositionAndCompatibilityZone)
{
    char16_t out[16];
    EXPECT_EQ(2, FoldStringW(MAP_PRECOMPOSED, u"A\u030Ax", -1, nullptr, 0) - 1);
    int32_t n = FoldStringW(MAP_PRECOMPOSED, u"A\u030Ax\u0301", 4, out, 16);
    EXPECT_EQ(std::u16string(u"\u00C5x\u0301"), std::u16string(out, n));  // no x-acute exists
    n = FoldStringW(MAP_COMPOSITE, u"\u00C5\u01D5", 2, out, 16);
    EXPECT_EQ(std::u16string(u"A\u030AU\u0308\u0304"), std::u16string(out, n));
    n = FoldStringW(MAP_COMPOSITE | MAP_FOLDCZONE, u"\uFF41\u3000", 2, out, 16);
    EXPECT_EQ(std::u16string(u"a "), std::u16string(out, n));
    EXPECT_EQ(0, FoldStringW(MAP_PRECOMPOSED, u"", 0, out, 16));
    EXPECT_EQ(0, FoldStringW(MAP_PRECOMPOSED, u"abc", 3, out, 2));
}

TEST(CharsetDatabase, SystemTableListsCharsetsAndAliases)
{
    const CharsetDatabase& database = systemCharsetDatabase();
    ASSERT_TRUE(database.open());
    CharsetRecord record;
    bool sawUtf8 = false;
    bool sawAlias = false;
    uint32_t index = 0;
    for (; database.enumerate(index, record); ++index) {
        if (record.name == "utf-8")
            sawUtf8 = record.hasCodePage && record.codePage == 65001 && !record.hasAlias;
        if (record.name == "latin1")
            sawAlias = record.hasAlias && record.aliasForCharset == "iso-8859-1" && !record.hasCodePage;
    }
    EXPECT_TRUE(sawUtf8);
    EXPECT_TRUE(sawAlias);
    EXPECT_FALSE(database.enumerate(index, record));
}

}  // namespace
