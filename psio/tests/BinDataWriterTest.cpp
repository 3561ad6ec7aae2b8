/*
 * Checks the bytes QVPSBinDataWriter produces by writing values into a memory stream and comparing
 * a hex dump with the expected bytes. Each case gets a fresh writer through Written, so any state
 * a writer keeps, such as its atom numbering, starts empty, except where a test drives one writer
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSException.h"
#include "psutil/QVPSKeyMgr.h"
#include "psio/tests/TestUtil.h"

namespace {

// Runs fill on a new writer over a new memory stream and returns the bytes as hex text. Each byte
// is two digits and bytes are separated by spaces, so an n-byte result is 3n-1 characters long.
std::string Written(const std::function<void(QVPSBinDataWriter&)>& fill) {
    QVPS_StringOutputStream out(16, 16);
    QVPSBinDataWriter w(out);
    fill(w);
    return Hex(out.Str());
}

// Each value takes the narrowest payload that holds it. 0 takes none, -1 to 127 take one byte,
// 128, -129 and -32768 take two, and 32768 and INT32_MIN take four. The payload is written low
// byte first, as 128 shows with 80 00.
TEST(BinDataWriterTest, SignedLongTakesTheSmallestWidth) {
    struct Case {
        int32_t v;
        const char* hex;
    };
    const Case cases[] = {
        {0, "03"},           {1, "23 01"},          {-1, "23 FF"},          {127, "23 7F"},
        {128, "43 80 00"},   {-129, "43 7F FF"},    {32768, "63 00 80 00 00"},
        {-32768, "43 00 80"}, {INT32_MIN, "63 00 00 00 80"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hex, Written([&](QVPSBinDataWriter& w) { w.PutSignedLong(c.v); }));
}

// Whole values that fit 32 bits are written as PutSignedLong would write them, so 2.0 matches 2
// and -0.0 matches 0. Other values take a 4-byte form when a float holds them exactly, as 0.5 and
// 3e9 do. Otherwise they take an 8-byte form, as 0.1, the infinities and 1e300 do.
TEST(BinDataWriterTest, DoubleTakesIntegerFloatOrDoubleForm) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        const char* hex;
    };
    const Case cases[] = {
        {2.0, "23 02"},
        {0.5, "64 00 00 00 3F"},
        {0.1, "84 9A 99 99 99 99 99 B9 3F"},
        {3e9, "64 5E D0 32 4F"},
        {-0.0, "03"},
        {-2147483648.0, "63 00 00 00 80"},
        {inf, "84 00 00 00 00 00 00 F0 7F"},
        {-inf, "84 00 00 00 00 00 00 F0 FF"},
        {1e300, "84 9C 75 00 88 3C E4 37 7E"},  // beyond the float range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.hex, Written([&](QVPSBinDataWriter& w) { w.PutDouble(c.x); })) << c.x;
    }
    // A NaN's payload bits are not fixed, so only the form is checked. The tag plus the 8-byte
    // form is 9 bytes, which the dump shows as 9 × 2 digits plus 8 spaces, 26 characters.
    std::string nan = Written([](QVPSBinDataWriter& w) { w.PutDouble(std::nan("")); });
    EXPECT_EQ("84", nan.substr(0, 2));
    EXPECT_EQ(26u, nan.size());
}

TEST(BinDataWriterTest, FixedValues) {
    EXPECT_EQ("21 01", Written([](QVPSBinDataWriter& w) { w.PutBoolean(true); }));
    EXPECT_EQ("21 00", Written([](QVPSBinDataWriter& w) { w.PutBoolean(false); }));
    EXPECT_EQ("65 D0 80 25 00", Written([](QVPSBinDataWriter& w) { w.PutDate(0x2580D0); }));
    EXPECT_EQ("66 01 00 00 00", Written([](QVPSBinDataWriter& w) { w.PutDateTime(1); }));
    EXPECT_EQ("41 42 43 02 00", Written([](QVPSBinDataWriter& w) { w.WriteHeader("ABC"); }));
    const double values[] = {1, 0.5};
    // An array writes a count, then each element through the double encoding, so 1 takes its
    // integer form and 0.5 its float form. A null pointer is accepted when the count is zero and
    // yields a single byte.
    EXPECT_EQ("20 02 23 01 64 00 00 00 3F", Written([&](QVPSBinDataWriter& w) { w.PutDoubleArray(values, 2); }));
    EXPECT_EQ("00", Written([&](QVPSBinDataWriter& w) { w.PutDoubleArray(nullptr, 0); }));
}

TEST(BinDataWriterTest, Strings) {
    EXPECT_EQ("10", Written([](QVPSBinDataWriter& w) { w.PutASCIIString(std::string()); }));
    EXPECT_EQ("30 02 61 62", Written([](QVPSBinDataWriter& w) { w.PutASCIIString("ab", 2); }));
    EXPECT_EQ("31 01 00", Written([](QVPSBinDataWriter& w) { w.PutBinaryString(std::string(1, '\0')); }));
    // Unicode strings are written as UTF-8 after two counts. é takes two bytes, and U+0000 becomes
    // the two-byte sequence C0 80 rather than a zero byte.
    EXPECT_EQ("33 04 03 61 62 63", Written([](QVPSBinDataWriter& w) { w.PutUnicodeString(u"abc"); }));
    EXPECT_EQ("13", Written([](QVPSBinDataWriter& w) { w.PutUnicodeString(u""); }));
    EXPECT_EQ("33 03 01 C3 A9", Written([](QVPSBinDataWriter& w) { w.PutUnicodeString(u"\u00E9"); }));
    EXPECT_EQ("33 03 01 C0 80", Written([](QVPSBinDataWriter& w) { w.PutUnicodeString(std::u16string(1, 0)); }));
    // 253 + 4 exceeds 255: both counts take two bytes.
    std::string expected = "53 FF 00 FD 00";
    for (int i = 0; i < 253; ++i) expected += " 61";
    EXPECT_EQ(expected, Written([](QVPSBinDataWriter& w) { w.PutUnicodeString(std::u16string(253, u'a')); }));
    std::string longAscii(70000, 'x');
    // 70000 is above 65535, so the length takes four bytes. The first 17 hex characters are six
    // bytes: the tag, the four-byte count and the first 'x'.
    EXPECT_EQ("70 70 11 01 00 78", Written([&](QVPSBinDataWriter& w) { w.PutASCIIString(longAscii); }).substr(0, 17));
}

// The first PutAtom of an atom writes its text, and later ones write a short reference to it. The
// null atom has a one-byte form of its own. A second run yields the same bytes, so numbering
// belongs to each writer, not to the shared key manager.
TEST(BinDataWriterTest, AtomsAreNumberedPerWriter) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    QVPSAtomRef x = mgr.FromString(std::string("x"));
    QVPSAtomRef y = mgr.FromString(std::string("y"));
    auto sequence = [&](QVPSBinDataWriter& w) {
        w.PutAtom(x);
        w.PutAtom(y);
        w.PutAtom(x);
        w.PutAtom(QVPSAtomRef());
        w.PutAtom(y);
    };
    EXPECT_EQ("32 01 78 32 01 79 07 12 27 01", Written(sequence));
    EXPECT_EQ("32 01 78 32 01 79 07 12 27 01", Written(sequence));  // a fresh writer starts again
}

// After 300 distinct atoms, a reference to the last one takes more bytes than a reference to the
// first. The value before marks where these two references start.
TEST(BinDataWriterTest, ManyAtomsTakeWiderReferences) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    QVPS_StringOutputStream out(16, 1024);
    QVPSBinDataWriter w(out);
    for (int i = 0; i < 300; ++i) w.PutAtom(mgr.FromString("atom" + std::to_string(i)));
    uint32_t before = out.Used();
    w.PutAtom(mgr.FromString(std::string("atom299")));
    w.PutAtom(mgr.FromString(std::string("atom0")));
    EXPECT_EQ("47 2B 01 07", Hex(out.Str().substr(before)));
}

// Width 0 writes nothing, and width 2 writes the value low byte first. Width 8 is refused with
// code 4 before any byte reaches the stream.
TEST(BinDataWriterTest, WriteBDLenRefusesOtherWidths) {
    EXPECT_EQ("", Written([](QVPSBinDataWriter& w) { w.WriteBDLen(0, 77); }));
    EXPECT_EQ("34 12", Written([](QVPSBinDataWriter& w) { w.WriteBDLen(2, 0x1234); }));
    QVPS_StringOutputStream out(16, 16);
    QVPSBinDataWriter w(out);
    try {
        w.WriteBDLen(8, 1);
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(4, e.getCode());
        EXPECT_EQ(std::u16string(u"QVPSBinDataWriter::WriteBDLen"), e.GetWhere());
    }
    EXPECT_EQ(0u, out.Used());
}

// 0x60000000 × 3 is 0x120000000, which wraps to 0x20000000 in 32 bits. The writer must refuse with
// code 4 from the count alone, since the buffer holds a single character.
TEST(BinDataWriterTest, OversizedUnicodeStringIsRefusedBeforeAllocating) {
    QVPS_StringOutputStream out(16, 16);
    QVPSBinDataWriter w(out);
    // 3 x n would wrap in 32 bits; nothing of the string is read.
    const char16_t one = u'a';
    try {
        w.PutUnicodeString(&one, 0x60000000u);
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(4, e.getCode());
    }
    EXPECT_EQ(0u, out.Used());
}

}  // namespace
