#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/UnitRuns.h"
#include "psutil/QVPSException.h"
#include "psutil/QVPSUTF8.h"

namespace {

std::u16string Decode(const std::string& bytes) {
    std::u16string out(bytes.size(), u'\0');
    out.resize(QVPSUTF8::FromUTF8(bytes.data(), uint32_t(bytes.size()), &out[0]));
    return out;
}

int DecodeCode(const std::string& bytes, int expected = -1) {
    std::vector<char16_t> out(bytes.size() + 4);
    try {
        if (expected < 0) {
            QVPSUTF8::FromUTF8(bytes.data(), uint32_t(bytes.size()), out.data());
        } else {
            QVPSUTF8::FromUTF8(bytes.data(), uint32_t(bytes.size()), out.data(), uint32_t(expected));
        }
    } catch (const QVPSException& e) {
        EXPECT_EQ(std::u16string(u"QVPSUTF8::FromUTF8"), std::u16string(e.GetWhere()));
        return e.getCode();
    }
    return -1;
}

TEST(UTF8Test, EncodesEachUnitOnItsOwn) {
    EXPECT_EQ(std::string("abc"), QVPSUTF8::ToUTF8String(u"abc"));
    EXPECT_EQ(std::string("\xC0\x80", 2), QVPSUTF8::ToUTF8String(std::u16string(1, u'\0')));
    EXPECT_EQ(std::string("\xC3\xA9"), QVPSUTF8::ToUTF8String(u"\u00E9"));
    EXPECT_EQ(std::string("\xE2\x82\xAC"), QVPSUTF8::ToUTF8String(u"\u20AC"));
    EXPECT_EQ(std::string("\xED\xA0\xBD\xED\xB8\x80"), QVPSUTF8::ToUTF8String(u"\U0001F600"));
    const char16_t mixed[] = {u'a', 0, 0x7FF, 0x800, 0xFFFF};
    EXPECT_EQ(1u + 2 + 2 + 3 + 3, QVPSUTF8::UTF8Length(mixed, 5));

    // ASCII runs long enough to be copied in steps, broken by U+0000 and U+0080.
    const std::u16string runs = u"abcd" + std::u16string(1, u'\0') + u"efghi\u0080jklmnop";
    char out[64];
    uint32_t n = QVPSUTF8::ToUTF8(runs.data(), uint32_t(runs.size()), out);
    EXPECT_EQ(std::string("abcd\xC0\x80" "efghi\xC2\x80" "jklmnop", 20), std::string(out, n));
}

// Encoding takes four units at a time and decoding eight bytes at a time
// while they are ASCII: around those steps and their tails both agree with
// one unit at a time and read nothing past the end.
TEST(UTF8Test, StepsOfSeveralUnitsAgreeWithOneAtATime) {
    UnitRuns::ForEach({u'a', 0x00E9}, [](const UnitRuns::Run& run) {
        const uint32_t n = uint32_t(run.size());
        std::vector<char> encoded(3 * n);
        encoded.resize(QVPSUTF8::ToUTF8(run.data(), n, encoded.data()));
        ASSERT_EQ(QVPSUTF8::ToUTF8String(run.text()), std::string(encoded.begin(), encoded.end()))
            << UnitRuns::Describe(run);

        const uint32_t bytes = uint32_t(encoded.size());
        std::vector<char16_t> decoded(bytes);
        decoded.resize(QVPSUTF8::FromUTF8(encoded.data(), bytes, decoded.data()));
        ASSERT_EQ(run.text(), std::u16string(decoded.begin(), decoded.end())) << UnitRuns::Describe(run);
        std::vector<char16_t> counted(n);
        ASSERT_EQ(n, QVPSUTF8::FromUTF8(encoded.data(), bytes, counted.data(), n)) << UnitRuns::Describe(run);
        ASSERT_EQ(run.text(), std::u16string(counted.begin(), counted.end())) << UnitRuns::Describe(run);
    });
}

TEST(UTF8Test, DecodesModifiedAndStandardForms) {
    EXPECT_EQ(std::u16string(1, u'\0'), Decode(std::string("\xC0\x80", 2)));
    EXPECT_EQ(u"\U0001F600", Decode("\xF0\x9F\x98\x80"));
    EXPECT_EQ(u"\U0001F600", Decode("\xED\xA0\xBD\xED\xB8\x80"));
    EXPECT_EQ(u"a\u00E9\u20AC", Decode("a\xC3\xA9\xE2\x82\xAC"));
}

TEST(UTF8Test, MalformedInputFailsWithItsCode) {
    struct Case {
        std::string bytes;
        int expected;
        int code;
    };
    const Case cases[] = {
        {"\xC3\x41", -1, 3},          // bad continuation byte
        {"\xE2\x82", -1, 4},          // cut off inside a sequence
        {"\xF4\x90\x80\x80", -1, 3},  // above U+10FFFF
        {"\xFC\x84\x80\x80\x80\x80", -1, 3},
        {"ab", 3, 4},                 // fewer units than declared
        {"abc", 2, 4},                // more units than declared
        {"\xC3\xA9\xC3\xA9", 1, 4},
        {"\xF0\x9F\x98\x80", 1, 4},   // a pair needs two units
        {"\xE2\x82\xAC", 2, 4},       // fewer units than declared
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, DecodeCode(c.bytes, c.expected)) << c.bytes;
    }
}

// Standard UTF-8 and the modified form spell one text alike but for
// characters past U+FFFF and U+0000: those are respelled, all else is kept,
// and bytes that spell no text are kept whole.
TEST(UTF8Test, RespellsStandardFormsAsTheModifiedOnes) {
    const std::string pair10000("\xED\xA0\x80\xED\xB0\x80");
    const std::string pair1F600("\xED\xA0\xBD\xED\xB8\x80");
    struct Case {
        std::string bytes;
        bool respelled;
        std::string expected;
    };
    const Case cases[] = {
        {"", false, ""},
        {"name", false, "name"},
        {"\xC3\xA9\xE2\x82\xAC", false, ""},        // two and three bytes: alike in both forms
        {pair10000, false, ""},                       // already the modified form
        {"a\xF0\x90\x80\x80", true, "a" + pair10000},
        {"\xF0\x9F\x98\x80", true, pair1F600},
        {"\xF0\x90\x80\x80\xF0\x9F\x98\x80z", true, pair10000 + pair1F600 + "z"},
        {pair10000 + "\xF0\x90\x80\x80", true, pair10000 + pair10000},
        {std::string("a\0b", 3), true, "a\xC0\x80" "b"},
        {"\xF4\x8F\xBF\xBF", true, "\xED\xAF\xBF\xED\xBF\xBF"},  // U+10FFFF
        // Spelling no text in either form: overlong, past U+10FFFF, cut off,
        // a bad continuation, no lead byte at all. Kept whole as they came,
        // with the characters beside them: where such bytes are written as
        // text, each is taken on its own.
        {"\xF0\x8F\xBF\xBF", false, ""},
        {"\xF4\x90\x80\x80", false, ""},
        {"\xF0\x90\x80", false, ""},
        {"\xF0\x90\x41\x80", false, ""},
        {"\xF8\x88\x80\x80\x80\xFF", false, ""},
        {"\xFF\xF0\x90\x80\x80", false, ""},
        {std::string("\xC1\x81\0", 3), false, ""},
        {std::string("\0\xE0\x80\x80", 4), false, ""},
        {std::string("\xC3\0", 2), false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(c.respelled, QVPSUTF8::Respell(c.bytes.data(), uint32_t(c.bytes.size()), out)) << c.bytes;
        EXPECT_EQ(c.respelled ? c.expected : std::string("untouched"), out) << c.bytes;
        // The respelled form is the one of the text the bytes decode to.
        if (c.respelled) {
            std::u16string text(c.bytes.size(), u'\0');
            text.resize(QVPSUTF8::FromUTF8(c.bytes.data(), uint32_t(c.bytes.size()), &text[0]));
            EXPECT_EQ(QVPSUTF8::ToUTF8String(text), out) << c.bytes;
        }
    }
}

TEST(UTF8Test, DeclaredCountEqualToByteCountTakesBytesAsUnits) {
    // Bytes are sign-extended, whatever the compiler's char: never read as
    // a sequence on this path.
    std::string bytes = "a\xE9";
    std::u16string out(2, u'\0');
    EXPECT_EQ(2u, QVPSUTF8::FromUTF8(bytes.data(), 2, &out[0], 2));
    EXPECT_EQ(u'a', out[0]);
    EXPECT_EQ(char16_t(0xFFE9), out[1]);
}

}  // namespace
