/*
 * Checks the UTF-16 string helpers against fixed expectations. It covers text for numbers in any
 * base and how that fails, comparison where either side may be null, bounded copying and
 * duplication, a modular hash, UTF-8 conversion both ways, and ASCII case folding. The two local
 * wrappers give binToText a 40-unit buffer and return what it wrote as a std::u16string, so each
 * test can compare whole texts.
 */
#include "util/StringUtils.h"

#include <gtest/gtest.h>

#include <memory>

#include "util/Exceptions.h"

namespace {

// Forty units hold the longest output here: 32 binary digits and the terminator. The returned
// string copies up to the first zero unit, so this relies on binToText terminating what it writes.
std::u16string radix(uint32_t value, uint32_t maxChars, uint32_t base)
{
    char16_t buffer[40];
    QVS::binToText(value, buffer, maxChars, base);
    return buffer;
}

// Passing an int32_t picks the signed overload. Negative values then get a leading minus sign,
// which counts against maxChars.
std::u16string radixSigned(int32_t value, uint32_t maxChars, uint32_t base)
{
    char16_t buffer[40];
    QVS::binToText(value, buffer, maxChars, base);
    return buffer;
}

TEST(BinToText, DigitsAndLimits)
{
    EXPECT_EQ(u"FF", radix(255, 2, 16));
    EXPECT_EQ(u"Fe", radix(254, 2, 16));  // the digit for fourteen is lower case
    EXPECT_EQ(u"0", radix(0, 1, 16));
    EXPECT_EQ(u"11111111111111111111111111111111", radix(0xFFFFFFFF, 32, 2));
    EXPECT_EQ(u"37777777777", radix(0xFFFFFFFF, 11, 8));
    EXPECT_EQ(u"4294967295", radix(0xFFFFFFFF, 10, 10));
    EXPECT_EQ(u"-10", radixSigned(-10, 2, 10));
    EXPECT_EQ(u"-2147483648", radixSigned(INT32_MIN, 10, 10));
    EXPECT_EQ(u"7FFFFFFF", radixSigned(INT32_MAX, 8, 16));
}

// Each call throws before it writes anything. The check at the end finds "keep" still in the
// buffer after all four failures.
TEST(BinToText, FailuresWriteNothing)
{
    char16_t buffer[8] = u"keep";
    try {
        // 255 in base 16 needs two digits, but maxChars allows one.
        QVS::binToText(255u, buffer, 1, 16);
        FAIL();
    } catch (const QVS::IllegalArgumentException& e) {
        EXPECT_EQ(u"IllegalArgumentException: target buffer is too small", e.toString());
    }
    try {
        QVS::binToText(1u, buffer, 0, 10);
        FAIL();
    } catch (const QVS::IllegalArgumentException& e) {
        EXPECT_EQ(u"zero sized target buffer", e.getMessage());
    }
    try {
        // Base 3 is caught as a RuntimeException with code 1, and its toString is the class name
        // alone, with no message.
        QVS::binToText(5u, buffer, 4, 3);
        FAIL();
    } catch (const QVS::RuntimeException& e) {
        EXPECT_EQ(1, e.getCode());
        EXPECT_EQ(u"RuntimeException", e.toString());
    }
    // -100 needs four units, but only two are allowed.
    EXPECT_THROW(QVS::binToText(-100, buffer, 2, 10), QVS::IllegalArgumentException);
    EXPECT_EQ(std::u16string(u"keep"), buffer);
}

TEST(DecimalText, SignedAndUnsigned)
{
    EXPECT_EQ(u"-2147483648", QVS::toWString(INT32_MIN));
    EXPECT_EQ(u"0", QVS::toWString(0));
    EXPECT_EQ(u"4294967295", QVS::toWString(UINT32_MAX));
}

// A null side gives the other text's length, signed: "abc" against null is 3, and "" against null
// is 0. Otherwise the result is the difference of the first unequal units, with the terminator
// counted as zero, so "ab" against "abc" is 0 - 'c'.
TEST(CompareString, NullSafeDifferences)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int32_t expected;
    } cases[] = {
        {u"", nullptr, 0}, {u"abc", nullptr, 3}, {nullptr, u"abc", -3}, {nullptr, nullptr, 0},
        {u"abc", u"abd", -1}, {u"abc", u"abc", 0}, {u"ab", u"abc", -u'c'}, {u"\uFFFF", u"a", 0xFFFF - u'a'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, QVS::compareString(c.a, c.b));
}

TEST(CopyAndReplicate, BoundsAndOwnership)
{
    char16_t target[4] = {u'x', u'x', u'x', u'x'};
    // The limit counts characters, not the terminator. "abcde" with a limit of 3 writes "abc" and
    // a zero into four units, and returns false to report that it cut the text.
    EXPECT_FALSE(QVS::copyNString(target, u"abcde", 3));
    EXPECT_EQ(std::u16string(u"abc"), target);
    EXPECT_TRUE(QVS::copyNString(target, u"abc", 3));
    EXPECT_TRUE(QVS::copyNString(target, u"", 3));
    EXPECT_EQ(u'\0', target[0]);

    // replicate returns an array allocated with new[] that the caller owns, so it is released
    // through unique_ptr<char16_t[]>. A null source gives null.
    std::unique_ptr<char16_t[]> copy(QVS::replicate(u"text"));
    EXPECT_EQ(std::u16string(u"text"), copy.get());
    EXPECT_EQ(nullptr, QVS::replicate(nullptr));
}

TEST(HashString, FormulaAndModulus)
{
    // Worked through the formula below: "a" is 97. "ab" is 97*38 + (97>>24) + 98 = 3784, and 3784
    // mod 1000 = 784.
    EXPECT_EQ(97u, QVS::hashString(u"a", 1000));
    EXPECT_EQ(784u, QVS::hashString(u"ab", 1000));
    EXPECT_EQ(0u, QVS::hashString(nullptr, 7));
    // Long texts wrap in 64 bits and mix the high bits back in.
    uint64_t h = 0;
    std::u16string text(100, u'z');
    for (char16_t c : text)
        h = h * 38 + (h >> 24) + c;
    EXPECT_EQ(h % 1000003u, QVS::hashString(text.c_str(), 1000003u));
    // A modulus of zero is refused, not divided by.
    EXPECT_THROW(QVS::hashString(u"a", 0), QVS::IllegalArgumentException);
}

TEST(CodePageText, Utf8BothWays)
{
    // The explicit length of 8 keeps the embedded zero byte. toWide converts all of it, while
    // toNarrow stops at the zero unit.
    std::string narrow("gr\xC3\xBC\xC3\x9F\0x", 8);
    std::u16string wide = QVS::toWide(narrow);
    EXPECT_EQ(std::u16string(u"gr\u00FC\u00DF\0x", 6), wide);  // the zero byte is converted too
    EXPECT_EQ("gr\xC3\xBC\xC3\x9F", QVS::toNarrow(wide));       // stops at the zero
    EXPECT_EQ(u"", QVS::toWide(""));
    EXPECT_EQ("", QVS::toNarrow(u""));
    EXPECT_EQ("\xF0\x9F\x98\x80", QVS::toNarrow(u"\U0001F600"));
    // The invalid byte 0xFF becomes U+FFFD. The astral character above is one surrogate pair and
    // comes out as a four-byte sequence.
    EXPECT_EQ(u"a\uFFFDb", QVS::toWide("a\xFF" "b"));
}

TEST(CaseOperations, AsciiFoldingThroughTheService)
{
    // Folding goes to lower case. So '_' (0x5F) sorts below 'a' (0x61), though it would sort above
    // 'A' (0x41).
    EXPECT_EQ(0, QVS::compareIString(u"File:///Vexar.XSD", u"file:///vexar.xsd"));
    EXPECT_LT(QVS::compareIString(std::u16string(u"abc"), std::u16string(u"ABD")), 0);
    EXPECT_GT(QVS::compareIString(u"b", u"A"), 0);
    // Lower-case comparison: '_' sorts before letters.
    EXPECT_LT(QVS::compareIString(u"_", u"A"), 0);
    // Only ASCII letters fold.
    EXPECT_NE(0, QVS::compareIString(u"\u00E9", u"\u00C9"));
    char16_t text[] = u"utf-8 \u00e9z";
    // upperCase works in place and changes only ASCII letters, so é stays as it is.
    QVS::upperCase(text);
    EXPECT_EQ(std::u16string(u"UTF-8 \u00e9Z"), text);
}

}  // namespace
