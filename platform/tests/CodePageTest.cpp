/*
 * Checks the code-page layer against fixed expectations: which page numbers it accepts, which
 * bytes start a two-byte sequence, and how conversions in both directions measure, fill, fail and
 * replace. Conversions are measured by passing no buffer and filled by passing one, and a return
 * of 0 always means refusal. The UTF-7 cases follow text through shifted runs and back. The fold
 * tests pair hand-checked cases for the four normalisation forms with a seeded random generator
 * that checks stability and canonical equivalence. The last test walks the system charset table to
 * its end.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/CharsetDatabase.h"

namespace {

using namespace QVPlatform;

TEST(CodePage, ValidPagesAndLeadBytes)
{
    // The ANSI code page reported here is UTF-8.
    EXPECT_EQ(CP_UTF8, GetACP());
    for (uint32_t page : {65001u, 65000u, 1252u, 932u, 936u, 949u, 950u, 1361u, 28591u, 20127u})
        EXPECT_TRUE(IsValidCodePage(page)) << page;
    for (uint32_t page : {0u, 1200u, 1201u, 4242u, 50932u})
        EXPECT_FALSE(IsValidCodePage(page)) << page;

    // Each case gives a page, a byte and whether that byte starts a two-byte sequence.
    // Neighbouring bytes such as 0x9F and 0xA0 on page 932 put one value on each side of a
    // boundary. Page 1252 and UTF-8 answer false even for bytes that are lead bytes elsewhere.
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
    // With length -1 the source runs to its terminator, and the count includes it: h, the two
    // bytes that form one unit, and the terminator give 3.
    EXPECT_EQ(3, MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", -1, nullptr, 0));  // terminator counted
    EXPECT_EQ(2, MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "h\xC3\xA9", 3, wide, 8));
    // MB_ERR_INVALID_CHARS turns the invalid 0xFF into a failure. Without the flag the same input
    // succeeds, and the bad byte becomes U+FFFD.
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8));
    EXPECT_EQ(2, MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8));
    EXPECT_EQ(u'\uFFFD', wide[1]);
    // A destination too small for the result gives 0 rather than a partial fill.
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2));  // does not fit
    // An unknown page is refused outright.
    EXPECT_EQ(0, MultiByteToWideChar(4242, 0, "abc", 3, wide, 8));

    char narrow[8];
    bool usedDefault = true;
    // usedDefault starts true so that the test can see the call clear it when every character
    // maps.
    EXPECT_EQ(1, WideCharToMultiByte(1252, WC_SEPCHARS, u"\u20AC", 1, narrow, 8, nullptr, &usedDefault));
    EXPECT_EQ('\x80', narrow[0]);
    EXPECT_FALSE(usedDefault);
    // The surrogate pair is one source character, so four units give three bytes, with a single
    // default '?' and usedDefault set.
    EXPECT_EQ(3, WideCharToMultiByte(1252, 0, u"a\U0001F600b", 4, narrow, 8, nullptr, &usedDefault));
    EXPECT_EQ("a?b", std::string(narrow, 3));  // the pair is one unmappable character
    EXPECT_TRUE(usedDefault);
    // An unpaired high surrogate converting to UTF-8 is replaced by the three-byte form of U+FFFD
    // instead of failing the call.
    const char16_t lone[] = {0xD800, u'x'};
    EXPECT_EQ(4, WideCharToMultiByte(CP_UTF8, 0, lone, 2, narrow, 8, nullptr, &usedDefault));
    EXPECT_EQ("\xEF\xBF\xBDx", std::string(narrow, 4));
}

TEST(CodePage, Utf7ShiftsInAndOut)
{
    char16_t wide[16];
    // The '-' that closes the shifted run is consumed, while the '-' right after it stays as text.
    const char* mom = "Hi Mom -+Jjo--!";
    int32_t n = MultiByteToWideChar(CP_UTF7, 0, mom, static_cast<int32_t>(std::strlen(mom)), wide, 16);
    EXPECT_EQ(std::u16string(u"Hi Mom -\u263A-!"), std::u16string(wide, n));

    char narrow[32];
    // Two consecutive non-direct characters share one shifted run, and no closing '-' is written
    // before the '.'.
    n = WideCharToMultiByte(CP_UTF7, 0, u"A\u2262\u0391.", 4, narrow, 32, nullptr, nullptr);
    EXPECT_EQ("A+ImIDkQ.", std::string(narrow, n));
    // A text that ends shifted is closed, so it reads back whole.
    n = WideCharToMultiByte(CP_UTF7, 0, u"\u00E9", 1, narrow, 32, nullptr, nullptr);
    EXPECT_EQ("+AOk-", std::string(narrow, n));
    n = MultiByteToWideChar(CP_UTF7, 0, narrow, n, wide, 16);
    EXPECT_EQ(std::u16string(u"\u00E9"), std::u16string(wide, n));
}

// Exit handlers run after the thread's converters are gone.
TEST(CodePageDeathTest, ConvertsFromExitHandlers)
{
    // The child converts once so that the thread's converters exist. It then registers a handler
    // that converts again during exit, and leaves through std::exit(3). Only the handler's
    // _exit(0), reached when the result is right, yields the expected code, so a crash or a wrong
    // conversion fails the test.
    EXPECT_EXIT(
        {
            char16_t warm[4];
            MultiByteToWideChar(CP_UTF8, 0, "a", 1, warm, 4);
            std::atexit([] {
                char16_t w[4];
                int32_t n = MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9", 3, w, 4);
                // _exit stops the rest of teardown, so the handler's verdict becomes the exit
                // code.
                _exit(n == 2 && w[1] == 0xE9 ? 0 : 1);
            });
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Expected forms were produced by Python's unicodedata.normalize (NFC, NFD,
// NFKC, NFKD), the reference these folds must agree with.
TEST(FoldString, AgreesWithTheNormalisationForms)
{
    struct Case {
        const char* script;
        std::u16string source, nfc, nfd, nfkc, nfkd;
    };
    // The cases cover marks given out of canonical order, algorithmic Hangul composition, folds
    // that only the compatibility forms make, a mark with no base, and characters outside the
    // Basic Multilingual Plane.
    const Case cases[] = {
        {"Latin", u"A\u030Ax\u0301\u00C5\u01D5",
         u"\u00C5x\u0301\u00C5\u01D5", u"A\u030Ax\u0301" u"A\u030AU\u0308\u0304",
         u"\u00C5x\u0301\u00C5\u01D5", u"A\u030Ax\u0301" u"A\u030AU\u0308\u0304"},
        {"Greek", u"\u03B1\u0301\u1F85\u03D3",
         u"\u03AC\u1F85\u03D3", u"\u03B1\u0301\u03B1\u0314\u0301\u0345\u03D2\u0301",
         u"\u03AC\u1F85\u038E", u"\u03B1\u0301\u03B1\u0314\u0301\u0345\u03A5\u0301"},
        {"Cyrillic", u"\u0418\u0306\u0451\u0407",
         u"\u0419\u0451\u0407", u"\u0418\u0306\u0435\u0308\u0406\u0308",
         u"\u0419\u0451\u0407", u"\u0418\u0306\u0435\u0308\u0406\u0308"},
        {"Vietnamese marks out of order", u"e\u0302\u0323\u1EC7\u01B0\u0309",
         u"\u1EC7\u1EC7\u1EED", u"e\u0323\u0302" u"e\u0323\u0302u\u031B\u0309",
         u"\u1EC7\u1EC7\u1EED", u"e\u0323\u0302" u"e\u0323\u0302u\u031B\u0309"},
        {"Hangul syllables", u"\uD55C\uAE00",
         u"\uD55C\uAE00", u"\u1112\u1161\u11AB\u1100\u1173\u11AF",
         u"\uD55C\uAE00", u"\u1112\u1161\u11AB\u1100\u1173\u11AF"},
        {"Hangul jamo", u"\u1112\u1161\u11AB\u1100\u1173",
         u"\uD55C\uADF8", u"\u1112\u1161\u11AB\u1100\u1173",
         u"\uD55C\uADF8", u"\u1112\u1161\u11AB\u1100\u1173"},
        {"ligatures and fullwidth", u"\uFB01\uFF21\uFF42\u3000\u2460\u00BD\u212B",
         u"\uFB01\uFF21\uFF42\u3000\u2460\u00BD\u00C5", u"\uFB01\uFF21\uFF42\u3000\u2460\u00BD" u"A\u030A",
         u"fiAb 11\u2044" u"2\u00C5", u"fiAb 11\u2044" u"2A\u030A"},
        {"lone combining mark", u"\u0301" u"a\u0308",
         u"\u0301\u00E4", u"\u0301" u"a\u0308",
         u"\u0301\u00E4", u"\u0301" u"a\u0308"},
        {"surrogate pairs", u"\U00011099\U000110BA\U0001D15E\U0001F600",
         u"\U0001109A\U0001D157\U0001D165\U0001F600", u"\U00011099\U000110BA\U0001D157\U0001D165\U0001F600",
         u"\U0001109A\U0001D157\U0001D165\U0001F600", u"\U00011099\U000110BA\U0001D157\U0001D165\U0001F600"},
    };
    // Each flag set is paired with a pointer to the member that holds its expected form, so that
    // one loop checks all four forms for every case.
    const struct {
        uint32_t flags;
        std::u16string Case::*expected;
    } folds[] = {
        {MAP_PRECOMPOSED, &Case::nfc},
        {MAP_COMPOSITE, &Case::nfd},
        {MAP_PRECOMPOSED | MAP_FOLDCZONE, &Case::nfkc},
        {MAP_COMPOSITE | MAP_FOLDCZONE, &Case::nfkd},
    };
    for (const Case& c : cases) {
        for (const auto& fold : folds) {
            SCOPED_TRACE(std::string(c.script) + ", flags " + std::to_string(fold.flags));
            const std::u16string& expected = c.*fold.expected;
            const int32_t size = static_cast<int32_t>(expected.size());
            const int32_t length = static_cast<int32_t>(c.source.size());
            // The call first measures with no buffer and then fills a buffer of exactly that size.
            // Both calls must return the expected length.
            ASSERT_EQ(size, FoldStringW(fold.flags, c.source.data(), length, nullptr, 0));
            std::u16string out(expected.size(), u'\0');
            EXPECT_EQ(size, FoldStringW(fold.flags, c.source.data(), length, out.data(), size));
            EXPECT_TRUE(out == expected);
            // The terminator of a terminated source is folded and counted too.
            std::u16string terminated(expected.size() + 1, u'x');
            // The buffer is prefilled with 'x', so a unit left unwritten would show in the
            // comparison.
            EXPECT_EQ(size + 1, FoldStringW(fold.flags, c.source.c_str(), -1, terminated.data(), size + 1));
            EXPECT_TRUE(terminated == expected + u'\0');
        }
    }
}

// Random text from a mix of letters, combining marks, Hangul, compatibility
// characters, surrogate pairs and unpaired surrogates.
TEST(FoldString, MeasuresWhatItFillsAndFoldsCanonicallyEquivalentText)
{
    // The pool holds halves of surrogate pairs and lone surrogates, so random draws produce proper
    // pairs, unpaired halves and halves in the wrong order.
    const char16_t pool[] = {u'a', u'E', 0x00C5, 0x01D5, 0x0301, 0x0302, 0x0323, 0x0345, 0x03B1, 0x1F85, 0x0419,
                             0x1EC7, 0xD55C, 0x1112, 0x1161, 0x11AB, 0xFB01, 0xFF21, 0x3000, 0x2460, 0x00BD,
                             0xD804, 0xDC99, 0xDCBA, 0xD834, 0xDD5E, 0xD800, 0xDFFF};
    const uint32_t modes[] = {MAP_PRECOMPOSED, MAP_COMPOSITE, MAP_PRECOMPOSED | MAP_FOLDCZONE,
                              MAP_COMPOSITE | MAP_FOLDCZONE};
    // Measures, fills with exactly the measured size and requires both counts to agree. A zero or
    // negative measure yields an empty string.
    auto fold = [](uint32_t flags, const std::u16string& text) {
        const int32_t measured = FoldStringW(flags, text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
        std::u16string out(static_cast<size_t>(measured > 0 ? measured : 0), u'\0');
        const int32_t filled = FoldStringW(flags, text.data(), static_cast<int32_t>(text.size()), out.data(), measured);
        EXPECT_EQ(measured, filled);
        out.resize(static_cast<size_t>(filled > 0 ? filled : 0));
        return out;
    };
    // The fixed seed and the linear congruential step below make every run draw the same texts,
    // with lengths cycling from 1 to 13 units.
    uint32_t state = 2024;
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        for (int i = 1 + round % 13; i > 0; --i) {
            state = state * 1103515245u + 12345u;
            // Uses the upper bits of the state, because the low bits of this generator repeat
            // quickly.
            text += pool[(state >> 16) % std::size(pool)];
        }
        for (uint32_t flags : modes) {
            // Folding must be idempotent: folding the result again with the same flags changes
            // nothing.
            const std::u16string once = fold(flags, text);
            ASSERT_EQ(once, fold(flags, once)) << "not stable, round " << round << " flags " << flags;
        }
        // Composing and decomposing keep canonical equivalence.
        EXPECT_EQ(fold(MAP_COMPOSITE, text), fold(MAP_COMPOSITE, fold(MAP_PRECOMPOSED, text))) << round;
        EXPECT_EQ(fold(MAP_PRECOMPOSED, text), fold(MAP_PRECOMPOSED, fold(MAP_COMPOSITE, text))) << round;
    }
}

TEST(FoldString, RefusesWhatItCannotDo)
{
    char16_t out[16];
    // An empty source counts as nothing to fold and returns 0.
    EXPECT_EQ(0, FoldStringW(MAP_PRECOMPOSED, u"", 0, out, 16));                 // nothing to fold
    EXPECT_EQ(0, FoldStringW(MAP_COMPOSITE, u"\u00E9bc", 3, out, 3));           // four units do not fit
    EXPECT_EQ(0, FoldStringW(MAP_PRECOMPOSED | MAP_COMPOSITE, u"a", 1, out, 16));  // contradictory
    // A null destination with a nonzero size, or a null source, also gives 0.
    EXPECT_EQ(0, FoldStringW(MAP_PRECOMPOSED, u"a", 1, nullptr, 16));
    EXPECT_EQ(0, FoldStringW(MAP_PRECOMPOSED, nullptr, 1, out, 16));
}

TEST(CharsetDatabase, SystemTableListsCharsetsAndAliases)
{
    // Walks the records by index until enumerate fails. utf-8 must carry code page 65001 and no
    // alias, and latin1 must be an alias with no code page.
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
    // Asking again at the index that ended the walk still fails.
    EXPECT_FALSE(database.enumerate(index, record));
}

}  // namespace
