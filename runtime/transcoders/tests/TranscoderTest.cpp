/*
 * Exercises each transcoder through two helpers: from() decodes bytes into UTF-16 units with a
 * byte count per unit, and to() encodes units into bytes, both also reporting how much input was
 * consumed. Each test builds a transcoder directly, feeds it small inputs and compares units,
 * per-unit sizes, consumed counts and bytes with fixed expectations. Several cases check input
 * that is held back for a later call because it is incomplete or the output is full. Malformed or
 * unmappable input is checked by exception type, and a seeded random test checks that the sizes
 * add up to the consumed count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "transcoders/ISO88591Transcoder.h"
#include "transcoders/MacRomanTranscoder.h"
#include "transcoders/UTF16Transcoder.h"
#include "transcoders/UTF8Transcoder.h"
#include "transcoders/Win1252Transcoder.h"
#include "transcoders/Win32Transcoder.h"
#include "util/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Result of one decode call: the units written, the source byte count charged to each unit (0 for
// the second half of a surrogate pair, as the tests expect), and the bytes consumed.
struct FromResult {
    std::u16string units;
    std::vector<int> sizes;
    uint32_t eaten;
};

FromResult from(QVS::Transcoder& t, const Bytes& bytes, uint32_t maxUnits = 64)
{
    // Both buffers hold one element more than the limit given to the transcoder, so a write one
    // past the limit still lands inside the vector.
    std::vector<char16_t> target(maxUnits + 1);
    std::vector<uint8_t> sizes(maxUnits + 1);
    // Preset to a value no test expects, so a transcoder that returns without setting the consumed
    // count fails the comparison.
    uint32_t eaten = 999;
    uint32_t n = t.transcodeFrom(bytes.data(), static_cast<uint32_t>(bytes.size()), target.data(), maxUnits, eaten,
                                 sizes.data());
    // Only the first n units and n sizes are kept; the rest of each buffer is ignored.
    return {std::u16string(target.data(), n), std::vector<int>(sizes.begin(), sizes.begin() + n), eaten};
}

struct ToResult {
    Bytes bytes;
    uint32_t eaten;
};

// Encodes units into at most maxBytes bytes; replace is passed straight to transcodeTo, and the
// tests expect a substitute byte in place of a TranscodingException for unmappable characters when
// it is true.
ToResult to(QVS::Transcoder& t, const std::u16string& units, bool replace = false, uint32_t maxBytes = 64)
{
    Bytes target(maxBytes + 1);
    uint32_t eaten = 999;
    uint32_t n = t.transcodeTo(units.data(), static_cast<uint32_t>(units.size()), target.data(), maxBytes, eaten,
                               replace);
    return {Bytes(target.begin(), target.begin() + n), eaten};
}

TEST(UTF8Transcoder, DecodesWithSizesAndLeavesIncompleteSequences)
{
    QVS::UTF8Transcoder t(u"UTF-8", 0);
    // Example: 'A' C3 A9 gives 'A' (1 byte) and U+00E9 (2 bytes, 110 00011 and 10 101001 carrying
    // 00011 101001 = 0xE9), so sizes are {1, 2} and all 3 bytes are consumed.
    struct Case {
        Bytes in;
        std::u16string units;
        std::vector<int> sizes;
        uint32_t eaten;
    } cases[] = {
        {{'A', 0xC3, 0xA9}, u"A\u00E9", {1, 2}, 3},
        {{0xC0, 0x80}, std::u16string(1, u'\0'), {2}, 2},        // overlong form accepted
        {{0xED, 0xA0, 0x80}, std::u16string(1, 0xD800), {3}, 3}, // encoded surrogate accepted
        {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600", {4, 0}, 4},
        {{'x', 0xE2, 0x82}, u"x", {1}, 1},                       // two of three bytes: left over
        {{0xFF, 1, 2, 3}, u"", {}, 0},                           // 0xFF needs five more bytes
    };
    for (const Case& c : cases) {
        FromResult r = from(t, c.in);
        EXPECT_EQ(c.units, r.units);
        EXPECT_EQ(c.sizes, r.sizes);
        EXPECT_EQ(c.eaten, r.eaten);
    }
    // Room for one unit only: the pair waits for the next call.
    FromResult r = from(t, {'a', 0xF0, 0x9F, 0x98, 0x80}, 2);
    // With a limit of 2, 'a' takes one unit and the pair would need two more, so only the single
    // byte is consumed.
    EXPECT_EQ(u"a", r.units);
    EXPECT_EQ(1u, r.eaten);
    // Empty input consumes nothing, and a zero unit limit yields no units even when a byte is
    // available.
    EXPECT_EQ(0u, from(t, {}).eaten);
    EXPECT_EQ(u"", from(t, {'a'}, 0).units);
}

TEST(UTF8Transcoder, RejectsMalformedAndOutOfRangeInput)
{
    QVS::UTF8Transcoder t(u"UTF-8", 0);
    // A lone continuation byte, a six-byte form led by 0xFF, and lead byte 0xE2 followed by the
    // non-continuation byte 0x28 are all rejected as malformed.
    EXPECT_THROW(from(t, {0x80}), QVS::UTFDataFormatException);
    EXPECT_THROW(from(t, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80}), QVS::UTFDataFormatException);
    EXPECT_THROW(from(t, {0xE2, 0x28, 0xA1}), QVS::UTFDataFormatException);
    try {
        from(t, {0x80});
    } catch (const QVS::UTFDataFormatException& e) {
        // With no message, toString is just the class name, and the code keeps its default of 0.
        EXPECT_EQ(u"UTFDataFormatException", e.toString());
        EXPECT_EQ(0, e.getCode());
    }

    const Bytes beyond = {0xF4, 0x90, 0x80, 0x80};  // above U+10FFFF
    EXPECT_THROW(from(t, beyond), QVS::TranscodingException);
    // The out-of-range sequence still throws after 32 plain bytes, but after 33 the call returns
    // the 33 'a' units and leaves the four bytes unconsumed.
    for (size_t before : {32u, 33u}) {
        Bytes in(before, 'a');
        in.insert(in.end(), beyond.begin(), beyond.end());
        if (before == 32) {
            EXPECT_THROW(from(t, in), QVS::TranscodingException);
        } else {
            FromResult r = from(t, in);
            EXPECT_EQ(33u, r.units.size());
            EXPECT_EQ(33u, r.eaten);
        }
    }
}

TEST(UTF8Transcoder, EncodesAndKeepsSurrogateHalvesApart)
{
    QVS::UTF8Transcoder t(u"UTF-8", 0);
    // eaten counts source units: U+1F600 is a surrogate pair, so its four bytes consume 2 units.
    struct Case {
        std::u16string in;
        Bytes out;
        uint32_t eaten;
    } cases[] = {
        {u"A\u00E9\u20AC", {'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, 3},
        {u"\U0001F600", {0xF0, 0x9F, 0x98, 0x80}, 2},
        // A lone high surrogate is written on its own; 'A' stays 'A'.
        {std::u16string{char16_t(0xD800), u'A'}, {0xED, 0xA0, 0x80, 'A'}, 2},
        {std::u16string{char16_t(0xDC00)}, {0xED, 0xB0, 0x80}, 1},
        // At the end of the source the high half waits for its partner.
        {std::u16string{u'x', char16_t(0xD83D)}, {'x'}, 1},
    };
    for (const Case& c : cases) {
        ToResult r = to(t, c.in);
        EXPECT_EQ(c.out, r.bytes);
        EXPECT_EQ(c.eaten, r.eaten);
    }
    ToResult full = to(t, u"a\u20AC", false, 3);  // the euro sign needs three more
    // The limit is 3: 'a' uses one byte, leaving two, fewer than the euro sign's three.
    EXPECT_EQ(Bytes{'a'}, full.bytes);
    EXPECT_EQ(1u, full.eaten);
    // The encoder accepts code points up to U+10FFFF and refuses anything beyond.
    EXPECT_TRUE(t.canTranscodeTo(0x10FFFF));
    EXPECT_FALSE(t.canTranscodeTo(0x110000));
}

TEST(UTF16Transcoder, HostOrderAndSwapped)
{
    // The flag selects swapping; with it off, 0x41 0x00 must read as 'A', so these expectations
    // assume a little-endian host.
    QVS::UTF16Transcoder host(u"UTF-16", 0, false);
    QVS::UTF16Transcoder big(u"UTF-16BE", 0, true);
    EXPECT_EQ(u"A", from(host, {0x41, 0x00}).units);
    EXPECT_EQ(u"A", from(big, {0x00, 0x41}).units);
    // A trailing odd byte cannot form a unit: only the first two bytes are consumed, charged as
    // size 2.
    FromResult odd = from(big, {0x00, 0x41, 0x20});
    EXPECT_EQ(2u, odd.eaten);
    EXPECT_EQ(std::vector<int>{2}, odd.sizes);
    EXPECT_EQ((Bytes{0x20, 0xAC, 0x00, 0x41}), to(big, u"\u20ACA").bytes);
    ToResult r = to(host, u"\u20ACA", false, 3);  // room for one unit
    // In host order U+20AC is written low byte first.
    EXPECT_EQ((Bytes{0xAC, 0x20}), r.bytes);
    EXPECT_EQ(1u, r.eaten);
}

TEST(SingleByteTranscoders, EncodeDecodeAndReplacement)
{
    QVS::ISO88591Transcoder latin1(u"ISO-8859-1", 0);
    QVS::Win1252Transcoder win(u"WINDOWS-1252", 0);
    QVS::MacRomanTranscoder mac(u"MacRoman", 0);

    // ISO-8859-1 maps each byte to the code point of the same value; U+0100 has no byte, so it
    // becomes 0x1A with replacement and throws without.
    EXPECT_EQ(u"\u00FF\u0080", from(latin1, {0xFF, 0x80}).units);
    EXPECT_EQ(Bytes{0x1A}, to(latin1, u"\u0100", true).bytes);
    EXPECT_THROW(to(latin1, u"\u0100"), QVS::TranscodingException);

    struct Case {
        QVS::Transcoder* t;
        std::u16string in;
        Bytes out;
    } cases[] = {
        {&win, u"\u20AC", {0x80}},
        {&win, u"\uFF21", {0x41}},
        {&win, u"\u0081\u008D\u008F\u0090\u009D", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
        {&mac, u"\u20AC", {0xDB}},
        {&mac, u"\u0152", {0xCE}},
        {&mac, u"\u007F", {0x7F}},
        {&mac, u"\uF8FF", {0xF0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, to(*c.t, c.in).bytes);
    EXPECT_EQ(u"\u20AC\u0081\u2122", from(win, {0x80, 0x81, 0x99}).units);
    EXPECT_EQ(u"\u00C4\u20AC\uF8FF\u02C7", from(mac, {0x80, 0xDB, 0xF0, 0xFF}).units);

    // U+0000 has a table entry with byte 0, which counts as no mapping.
    for (const std::u16string& unmapped : {std::u16string(u"\u0100"), std::u16string(1, u'\0')}) {
        // Win1252 substitutes '?' where ISO-8859-1 uses 0x1A.
        EXPECT_EQ(Bytes{'?'}, to(win, unmapped, true).bytes);
        EXPECT_THROW(to(win, unmapped), QVS::TranscodingException);
    }
    EXPECT_THROW(to(mac, u"\u0160"), QVS::TranscodingException);
    EXPECT_FALSE(mac.canTranscodeTo(0x0160));
    // Code points above U+FFFF are refused, and U+0000 is refused for the byte-0 reason given
    // above.
    EXPECT_FALSE(win.canTranscodeTo(0x10041));
    EXPECT_FALSE(win.canTranscodeTo(0));
    EXPECT_TRUE(win.canTranscodeTo(0xFF5E));
}

TEST(SingleByteTranscoders, TablesRoundTripEveryByte)
{
    // Each to-table has 350 entries, checked below to be strictly ascending by code point.
    const QVS::Table256Transcoder::ToEntry* tables[] = {QVS::Win1252Transcoder::toTable(),
                                                        QVS::MacRomanTranscoder::toTable()};
    const uint16_t* froms[] = {QVS::Win1252Transcoder::fromTable(), QVS::MacRomanTranscoder::fromTable()};
    EXPECT_EQ(350, QVS::Win1252Transcoder::toTableCount());
    EXPECT_EQ(350, QVS::MacRomanTranscoder::toTableCount());
    QVS::Win1252Transcoder win(u"w", 0);
    QVS::MacRomanTranscoder mac(u"m", 0);
    QVS::Transcoder* transcoders[] = {&win, &mac};
    for (int k = 0; k < 2; ++k) {
        for (int i = 1; i < 350; ++i)
            EXPECT_LT(tables[k][i - 1].unicode, tables[k][i].unicode);
        Bytes all;
        // Byte 0 is left out of the round trip, matching the rule that a table byte of 0 means no
        // mapping.
        for (int b = 1; b < 256; ++b)
            all.push_back(static_cast<uint8_t>(b));
        // Decoding bytes 1 to 255 with room for 255 units and encoding the result back must
        // reproduce every byte.
        FromResult decoded = from(*transcoders[k], all, 255);
        EXPECT_EQ(all, to(*transcoders[k], decoded.units, false, 255).bytes);
        // Byte 0xDB decodes to U+00DB in Win1252 but to the euro sign in MacRoman, as the encode
        // cases above also show.
        EXPECT_EQ(froms[k][0xDB], k == 0 ? 0x00DB : 0x20AC);
    }
}

TEST(Win32Transcoder, CodePagesThroughTheSystem)
{
    QVS::Win32Transcoder sjis(u"shift_jis", 932, 932, 0);
    // 0x82 0xA0 is HIRAGANA LETTER A: lead and trail byte make one unit of size 2.
    FromResult r = from(sjis, {'a', 0x82, 0xA0, 0x82});
    EXPECT_EQ(u"a\u3042", r.units);
    EXPECT_EQ((std::vector<int>{1, 2}), r.sizes);
    EXPECT_EQ(3u, r.eaten);  // the lone lead byte at the end waits
    // Encoding the same character gives back the lead and trail bytes.
    EXPECT_EQ((Bytes{0x82, 0xA0}), to(sjis, u"\u3042").bytes);

    QVS::Win32Transcoder cp1252(u"windows-1252", 1252, 1252, 0);
    EXPECT_EQ(Bytes{0x80}, to(cp1252, u"\u20AC").bytes);
    // U+3042 has no code page 1252 byte: without replacement it throws, with it the call writes
    // '?'.
    EXPECT_THROW(to(cp1252, u"\u3042"), QVS::TranscodingException);
    EXPECT_EQ(Bytes{'?'}, to(cp1252, u"\u3042", true).bytes);
    EXPECT_TRUE(cp1252.canTranscodeTo(0x20AC));
    EXPECT_FALSE(cp1252.canTranscodeTo(0x3042));
    EXPECT_FALSE(cp1252.canTranscodeTo(0x1F600));

    QVS::Win32Transcoder utf8(u"utf-8", 65001, 65001, 0);
    // A supplementary character converts as one character both ways.
    EXPECT_EQ((Bytes{0xF0, 0x9F, 0x98, 0x80}), to(utf8, u"\U0001F600").bytes);
    FromResult pair = from(utf8, {0xF0, 0x9F, 0x98, 0x80, 'z'});
    EXPECT_EQ(u"\U0001F600z", pair.units);
    // The system path charges all four bytes to the high surrogate and 0 to the low one, as
    // UTF8Transcoder does.
    EXPECT_EQ((std::vector<int>{4, 0, 1}), pair.sizes);
    EXPECT_TRUE(utf8.canTranscodeTo(0x1F600));
    // Malformed input through the system path throws TranscodingException rather than the
    // UTFDataFormatException UTF8Transcoder throws.
    EXPECT_THROW(from(utf8, {0xC3, 0x28}), QVS::TranscodingException);

    // UTF-7 goes one unit at a time: each shifted unit is closed on its own,
    // and input is read one byte per character, so a shift is refused.
    QVS::Win32Transcoder utf7(u"utf-7", 65000, 65000, 0);
    EXPECT_EQ((Bytes{'A', '+', 'A', 'O', 'k', '-'}), to(utf7, u"A\u00E9").bytes);
    EXPECT_EQ(u"Hi!", from(utf7, {'H', 'i', '!'}).units);
    EXPECT_THROW(from(utf7, {'+', 'A', 'O', 'k', '-'}), QVS::TranscodingException);
}

}  // namespace

namespace {

// Feeds 5000 pseudo-random inputs of 0 to 22 bytes with unit limits of 1 to 7; the fixed seed
// gives the same inputs on every run.
TEST(UTF8Transcoder, RandomInputStaysInBoundsAndAccountsForEveryByte)
{
    QVS::UTF8Transcoder t(u"UTF-8", 0);
    uint32_t state = 12345;
    for (int round = 0; round < 5000; ++round) {
        Bytes in(round % 23);
        for (uint8_t& b : in) {
            state = state * 1103515245u + 12345u;
            // Takes bits 16 to 23 of the generator state as the byte.
            b = static_cast<uint8_t>(state >> 16);
            if (round % 2 == 0)
                b = static_cast<uint8_t>(0x80 | (b & 0x7F));  // mostly multi-byte material
        }
        // An exception derived from QVS::Exception counts as an accepted outcome; otherwise the
        // sizes must add up to the consumed count, which must not exceed the input length, and
        // ASSERT ends the test at the first mismatch.
        try {
            FromResult r = from(t, in, 1 + round % 7);
            uint32_t total = 0;
            for (int s : r.sizes)
                total += static_cast<uint32_t>(s);
            ASSERT_EQ(r.eaten, total);
            ASSERT_LE(r.eaten, in.size());
        } catch (const QVS::Exception&) {
        }
    }
}

}  // namespace
