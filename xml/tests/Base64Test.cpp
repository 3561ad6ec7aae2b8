/*
 * Checks the Base64 binary value type end to end: its text form (a declared byte count, a space,
 * then Base64 broken into lines), the streaming encoder under different output buffer sizes,
 * decoding in which the declared count sets the result length, the cap on zero fill, the binary
 * record form, and the low-level decoder. Bytes builds repeatable test data, Read parses a text
 * form, and Encode drives the encoder in the two phases its interface needs: Encode calls while
 * output keeps filling the buffer, then Finish calls until nothing is left.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/inc/Base64Decoder.h"
#include "xml/inc/Base64Encoder.h"
#include "xml/inc/QV_XMLDocumentBudget.h"
#include "xml/inc/XMLPD_Binary.h"
#include "xml/tests/ValueTestSupport.h"

using namespace valuetest;

namespace {

// Repeatable pattern with many byte values: byte 0 is 11, byte 1 is 48, byte 2 is 85, wrapping
// through the char conversion.
std::string Bytes(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(i * 37 + 11));
    return s;
}

// Assigning a UTF-16 text parses the "count Base64" text form into the value.
XMLPD_Binary Read(const char16_t* text)
{
    XMLPD_Binary b;
    b = text;
    return b;
}

// Encodes with output buffers of the given size and the given flags.
std::string Encode(const std::string& bytes, int outputSize, bool cr, bool noFinalBreak)
{
    Base64Encoder e;
    e.crFlag = cr;
    e.noFinalBreak = noFinalBreak;
    e.SetInput(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    std::string out;
    std::string buffer(outputSize, '\0');
    // A call that leaves room in the buffer has used up all the input, so a full buffer means
    // Encode must run again.
    for (;;) {
        e.SetOutput(&buffer[0], outputSize);
        e.Encode();
        out.append(buffer.data(), e.outputPos);
        if (e.outputPos < outputSize)
            break;
    }
    // Finish can also fill a small buffer (size 1 in the tests), so it is repeated until it
    // returns 0 to collect the padding and final break in pieces.
    for (;;) {
        e.SetOutput(&buffer[0], outputSize);
        int n = e.Finish();
        if (n == 0)
            break;
        out.append(buffer.data(), n);
    }
    return out;
}

}  // namespace

TEST(Base64Test, TextFormLineBreaks)
{
    EXPECT_EQ(TextOf(XMLPD_Binary("abc")), "3 YWJj");
    EXPECT_EQ(TextOf(XMLPD_Binary()), "0 ");
    EXPECT_EQ(TextOf(XMLPD_Binary("a")), "1 YQ==");

    // 54 bytes make exactly 72 Base64 characters, one full line, so the text is "54 " plus 72
    // characters plus a line break.
    std::string t54 = TextOf(XMLPD_Binary(Bytes(54)));
    ASSERT_EQ(t54.size(), 3 + 72 + 1u);
    EXPECT_EQ(t54.back(), '\n');
    // 55 bytes give a second line of one padded group (4 characters) after the same first line,
    // and that last line gets no break.
    std::string t55 = TextOf(XMLPD_Binary(Bytes(55)));
    EXPECT_EQ(t55.substr(3, 73), t54.substr(3));
    EXPECT_EQ(t55.size(), 3 + 73 + 4u);
    EXPECT_EQ(t55.find('\n', 3 + 73), std::string::npos);

    // Sizes around the 72-character line edge, plus longer inputs, must all come back unchanged.
    for (size_t n : {0u, 1u, 2u, 3u, 53u, 54u, 55u, 200u, 5000u}) {
        XMLPD_Binary back;
        std::string text = TextOf(XMLPD_Binary(Bytes(n)));
        back = std::u16string(text.begin(), text.end()).c_str();
        EXPECT_EQ(back.GetValue(), Bytes(n)) << n;
    }
}

TEST(Base64Test, EncoderOutputDoesNotDependOnBufferSizes)
{
    std::string data = Bytes(250);
    for (bool cr : {false, true})
        for (bool noFinal : {false, true}) {
            std::string whole = Encode(data, 4096, cr, noFinal);
            EXPECT_EQ(Encode(data, 1, cr, noFinal), whole);
            EXPECT_EQ(Encode(data, 7, cr, noFinal), whole);
        }
    // With crFlag the line break is "\r\n", here right after the first 72 characters.
    EXPECT_EQ(Encode(Bytes(54), 4096, true, false).substr(72), "\r\n");
    // Without noFinalBreak even a short output ends with a line break.
    EXPECT_EQ(Encode("abcd", 4096, false, false), "YWJjZA==\n");
}

TEST(Base64Test, DeclaredLengthGovernsTheValue)
{
    // A longer count pads with zero bytes, a shorter one cuts the data, whitespace inside the
    // Base64 is skipped, and '=' ends decoding, so "YW=Jj" yields only 'a'.
    EXPECT_EQ(Read(u"5 YWJj").GetValue(), std::string("abc\0\0", 5));
    EXPECT_EQ(Read(u"2 YWJj").GetValue(), "ab");
    EXPECT_EQ(Read(u"3 Y\r\nW\tJ j").GetValue(), "abc");
    EXPECT_EQ(Read(u"3 YW=Jj").GetValue(), std::string("a\0\0", 3));
    EXPECT_EQ(Read(u"3 Y\u00E9WJj").GetValue(), "abc");  // a byte above 0x7F is skipped
    EXPECT_EQ(Read(u"2 YWJ").GetValue(), "ab");           // no padding needed

    // Earlier content stays where the text does not reach.
    XMLPD_Binary b(std::string("xyzw"));
    // The count is 3 but only 'a' decodes, so bytes 1 and 2 keep "yz" from before.
    b = u"3 YQ";
    EXPECT_EQ(b.GetValue(), std::string("ayz"));
}

TEST(Base64Test, LengthsBeyondTheTextAreZeroFilled)
{
    EXPECT_EQ(Read(u"6 YWJj").GetValue(), std::string("abc\0\0\0", 6));
    // Zero bytes written back encode as 'A', so the padded value prints as "YWJjAAAA".
    EXPECT_EQ(TextOf(Read(u"6 YWJj")), "6 YWJjAAAA");
    EXPECT_EQ(Read(u"100 YWJj").GetValue(), "abc" + std::string(97, '\0'));
    EXPECT_EQ(Read(u"3").GetValue(), std::string(3, '\0'));   // no Base64 part at all
}

TEST(Base64Test, ZeroFillIsBoundedByTheTextsBudget)
{
    // Read on its own, a value's text is its document. " YWJj" reaches five
    // bytes (three, plus two for a short final group).
    auto withLength = [](uint64_t n) { std::string t = std::to_string(n) + " YWJj"; return std::u16string(t.begin(), t.end()); };
    auto budgetFor = [&](uint64_t n) { return QV_XMLDocumentBudget::ForInput(withLength(n).size()) + 5; };
    // The count in this text has as many digits as 20000000, so the text length, and with it the
    // budget, is the same for most; a declared length of exactly the budget is accepted.
    uint64_t most = budgetFor(20000000);
    ASSERT_EQ(budgetFor(most), most);   // same number of digits
    EXPECT_EQ(Read(withLength(most).c_str()).GetValue().size(), most);

    XMLPD_Binary b(std::string("keep"));
    std::u16string above = withLength(most + 1);
    // A negative count, counts past the budget and a huge count with no data must each fail and
    // leave the earlier value in place.
    for (const char16_t* text : {u"-1 YWJj", u"2000000000 YWJj", u"999999999999", above.c_str()}) {
        EXPECT_TRUE(ThrowsZero([&] { b = text; })) << std::string(text, text + 4);
        EXPECT_EQ(b.GetValue(), "keep");
    }
}

TEST(Base64Test, BinaryForm)
{
    EXPECT_EQ(Hex(BinOf(XMLPD_Binary("ab"))), "31 02 61 62");
    XMLPD_Binary back;
    ReadBin(back, BinOf(XMLPD_Binary(Bytes(300))));
    EXPECT_EQ(back.GetValue(), Bytes(300));
    EXPECT_FALSE(XMLPD_Binary().IsSet());
    EXPECT_FALSE(XMLPD_Binary("a").IsEqual(XMLPD_Binary("b")));
}

// With only 2 output bytes, decoding "YWJj" stops after 2 instead of writing past the buffer.
TEST(Base64Test, DecoderStopsAtCapacityAndPadding)
{
    Base64Decoder d;
    d.Reset();
    unsigned char out[2];
    d.SetInput("YWJj", 4);
    d.SetOutput(out, 2);
    d.Decode();
    EXPECT_EQ(d.outputPos, 2);
    d.SetInput("Y!Q=QUFB", 8);
    d.SetOutput(out, 2);
    // Reset runs after SetInput and SetOutput here and the decode still uses them.
    d.Reset();
    d.Decode();
    // The '!' sets error, yet 'Y' and 'Q' still decode to 'a', and '=' stops decoding so "QUFB"
    // adds nothing.
    EXPECT_TRUE(d.error);
    EXPECT_EQ(d.state, 8);
    EXPECT_EQ(d.outputPos, 1);
    EXPECT_EQ(out[0], 'a');
}
