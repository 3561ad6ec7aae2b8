/*
 * Exercises QVPSBinDataReader against hand-built byte sequences and against output of
 * QVPSBinDataWriter. Outcome runs each read twice: once over a whole in-memory stream, and once
 * through a ChunkedInputStream that hands out one byte per window. It turns any exception into a
 * short string so the two runs can be compared. Value and Failure build on it and require both
 * stream shapes to agree. A replacement global operator new records the largest allocation while
 * gWatch is set, so a test can check that huge declared lengths never trigger a big reservation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSException.h"
#include "psutil/QVPSKeyMgr.h"
#include "psio/tests/TestUtil.h"

// Records the largest single allocation while a test watches, so hostile
// lengths can be shown not to reserve memory.
static std::atomic<bool> gWatch{false};
// Cleared to 0 by the test before it arms gWatch, and read only after the watch is turned off.
static std::atomic<size_t> gLargest{0};

// Replaces the allocator for the whole test binary, so every new in every test passes through
// here, but sizes are recorded only while gWatch is set. A zero-byte request asks malloc for one
// byte so a usable pointer comes back, and a failed malloc throws bad_alloc as operator new must.
void* operator new(size_t n) {
    if (gWatch && n > gLargest) gLargest = n;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Records sizes the same way, but returns whatever malloc gives, null included, instead of
// throwing.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (gWatch && n > gLargest) gLargest = n;
    return std::malloc(n == 0 ? 1 : n);
}
// Both delete forms release with std::free to pair with the malloc calls above; the sized form
// ignores its size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Runs a read over the bytes, once as one window and once in windows of one
// byte, and returns the failure: "" on success, else "code N", "int 0" or
// the QVS::Exception message.
std::string Outcome(const std::string& bytes, const std::function<void(QVPSBinDataReader&)>& read,
                    bool allAtOnce) {
    // Both streams are built on every call, but only the one selected by allAtOnce is read.
    QVPS_StringInputStream memory(bytes.data(), uint32_t(bytes.size()), false);
    // A window of one byte makes the reader cross a boundary on every byte, so any read that
    // assumes a value lies in one contiguous block behaves differently here.
    ChunkedInputStream chunked(bytes, 1);
    // The cast gives both branches of the conditional the same base type.
    QVPS_InputStream& s = allAtOnce ? static_cast<QVPS_InputStream&>(memory) : chunked;
    // QVPSException is caught first, so errors that carry a code report as "code N" rather than by
    // their message.
    try {
        QVPSBinDataReader r(s);
        read(r);
    } catch (const QVPSException& e) {
        return "code " + std::to_string(e.getCode());
    } catch (const QVS::Exception& e) {
        // Each UTF-16 unit is narrowed to one char, which is enough for the ASCII messages
        // compared here, such as the Unexpected EOF texts.
        std::u16string m = e.getMessage();
        return std::string(m.begin(), m.end());
    } catch (int i) {
        // ReadLength and SkipUnknown throw a bare int for widths they refuse; it shows up as "int
        // 0".
        return "int " + std::to_string(i);
    }
    // An empty result means only that nothing threw; it does not check that all the input was
    // consumed.
    return "";
}

// Reads one value through the member pointer from both stream shapes, requires both reads to
// succeed and give equal values, and returns the first. For example, Bytes({0x22, 0xFF}) with
// GetUnsignedLong yields 255 from each path. Hex(bytes) is attached to failures to show the input.
template <class T>
T Value(const std::string& bytes, void (QVPSBinDataReader::*get)(T&)) {
    T first{}, second{};
    EXPECT_EQ("", Outcome(bytes, [&](QVPSBinDataReader& r) { (r.*get)(first); }, true)) << Hex(bytes);
    EXPECT_EQ("", Outcome(bytes, [&](QVPSBinDataReader& r) { (r.*get)(second); }, false)) << Hex(bytes);
    EXPECT_EQ(first, second);
    return first;
}

// Requires both stream shapes to fail in the same way and returns the whole-buffer result. That
// result is empty if the read unexpectedly succeeded, so the caller's comparison still catches it.
template <class T>
std::string Failure(const std::string& bytes, void (QVPSBinDataReader::*get)(T&)) {
    T v{};
    std::string a = Outcome(bytes, [&](QVPSBinDataReader& r) { (r.*get)(v); }, true);
    std::string b = Outcome(bytes, [&](QVPSBinDataReader& r) { (r.*get)(v); }, false);
    EXPECT_EQ(a, b) << Hex(bytes);
    return a;
}

// Payload bytes are little-endian and sign-extended from the top byte: 0x80, 0x00 gives 128, 0x7F,
// 0xFF gives -129, and 0, 0, 0, 0x80 gives INT32_MIN. The byte 0xFF gives -1 under one tag and 255
// under the unsigned tag, and GetSignedLong refuses the unsigned tag with code 1.
TEST(BinDataReaderTest, Integers) {
    EXPECT_EQ(-1, Value(Bytes({0x23, 0xFF}), &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(128, Value(Bytes({0x43, 0x80, 0x00}), &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(-129, Value(Bytes({0x43, 0x7F, 0xFF}), &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(0, Value(Bytes({0x03}), &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(INT32_MIN, Value(Bytes({0x63, 0, 0, 0, 0x80}), &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(255u, Value(Bytes({0x22, 0xFF}), &QVPSBinDataReader::GetUnsignedLong));
    EXPECT_EQ(0xFFFFFFFFu, Value(Bytes({0x62, 0xFF, 0xFF, 0xFF, 0xFF}), &QVPSBinDataReader::GetUnsignedLong));
    EXPECT_EQ("code 1", Failure(Bytes({0x22, 0xFF}), &QVPSBinDataReader::GetSignedLong));
    // An eight-byte payload is refused by GetSignedLong with code 1.
    EXPECT_EQ("code 1", Failure(Bytes({0x83, 1, 2, 3, 4, 5, 6, 7, 8}), &QVPSBinDataReader::GetSignedLong));
    // Text holding a number is accepted, read as atoi reads it.
    EXPECT_EQ(-42, Value(Bytes({0x33, 0x05, 0x04, ' ', '-', '4', '2'}), &QVPSBinDataReader::GetSignedLong));
    // Digits are taken only up to the first non-digit, so "7x" gives 7 and "x" gives 0.
    EXPECT_EQ(7, Value(Bytes({0x33, 0x03, 0x02, '7', 'x'}), &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(0, Value(Bytes({0x33, 0x02, 0x01, 'x'}), &QVPSBinDataReader::GetSignedLong));
    // An eleven-digit text beyond the int32 range reads as INT32_MAX.
    EXPECT_EQ(INT32_MAX, Value(Bytes({0x33, 0x0C, 0x0B, '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}),
                               &QVPSBinDataReader::GetSignedLong));
    EXPECT_EQ(5u, Value(Bytes({0x33, 0x02, 0x01, '5'}), &QVPSBinDataReader::GetUnsignedLong));
    // The single byte 0x13, which the string readers accept as an empty string, is not a number:
    // code 1.
    EXPECT_EQ("code 1", Failure(Bytes({0x13}), &QVPSBinDataReader::GetSignedLong));
}

// Integer tags widen to double, so 0x23, 0xFF gives -1.0. A four-byte payload reads as an IEEE
// float (0, 0, 0, 0x3F is 0.5) and an eight-byte one as an IEEE double (the bytes of 0.1). Text
// such as "1.5" is parsed.
TEST(BinDataReaderTest, Reals) {
    EXPECT_EQ(-1.0, Value(Bytes({0x23, 0xFF}), &QVPSBinDataReader::GetDouble));
    EXPECT_EQ(0.0, Value(Bytes({0x04}), &QVPSBinDataReader::GetDouble));
    EXPECT_EQ(0.5, Value(Bytes({0x64, 0, 0, 0, 0x3F}), &QVPSBinDataReader::GetDouble));
    EXPECT_EQ(0.1, Value(Bytes({0x84, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}), &QVPSBinDataReader::GetDouble));
    EXPECT_EQ(1.5, Value(Bytes({0x33, 0x04, 0x03, 0x31, 0x2E, 0x35}), &QVPSBinDataReader::GetDouble));
    EXPECT_EQ("code 1", Failure(Bytes({0x24, 0x01}), &QVPSBinDataReader::GetDouble));
    EXPECT_EQ("code 1", Failure(Bytes({0x01, 0x01}), &QVPSBinDataReader::GetDouble));
}

TEST(BinDataReaderTest, BooleansAndDates) {
    EXPECT_TRUE(Value(Bytes({0x01, 0x07}), &QVPSBinDataReader::GetBoolean));  // one byte whatever the width
    EXPECT_FALSE(Value(Bytes({0x21, 0x00}), &QVPSBinDataReader::GetBoolean));
    EXPECT_TRUE(Value(Bytes({0x33, 0x05, 0x04, 't', 'r', 'u', 'e'}), &QVPSBinDataReader::GetBoolean));
    EXPECT_FALSE(Value(Bytes({0x33, 0x06, 0x05, 'f', 'a', 'l', 's', 'e'}), &QVPSBinDataReader::GetBoolean));
    // Text booleans are case sensitive: "True" is refused with code 1, while only the exact
    // lowercase words are accepted.
    EXPECT_EQ("code 1", Failure(Bytes({0x33, 0x05, 0x04, 'T', 'r', 'u', 'e'}), &QVPSBinDataReader::GetBoolean));
    // An integer-tagged 1 is not accepted as a boolean.
    EXPECT_EQ("code 1", Failure(Bytes({0x23, 0x01}), &QVPSBinDataReader::GetBoolean));

    // GetDate and GetDateTime fill either the number or the text and leave the other output
    // untouched, so both reads share these two variables to show it.
    uint32_t date = 0;
    std::u16string text = u"keep";
    // A numeric date followed by a text one, read in one-byte windows.
    std::string bytes = Bytes({0x65, 0xD0, 0x80, 0x25, 0x00, 0x33, 0x03, 0x02, 'a', 'b'});
    EXPECT_EQ("", Outcome(bytes, [&](QVPSBinDataReader& r) {
                  r.GetDate(date, text);
                  EXPECT_EQ(0x2580D0u, date);
                  EXPECT_EQ(u"keep", text);
                  r.GetDateTime(date, text);
              }, false));
    EXPECT_EQ(0x2580D0u, date);  // text form leaves the value alone
    EXPECT_EQ(u"ab", text);
    // A 0x66 tag is refused by GetDate with code 1.
    EXPECT_EQ("code 1", Outcome(Bytes({0x66, 0, 0, 0, 0}), [&](QVPSBinDataReader& r) { r.GetDate(date, text); }, true));
}

TEST(BinDataReaderTest, Strings) {
    EXPECT_EQ("ab", Value(Bytes({0x30, 0x02, 'a', 'b'}), &QVPSBinDataReader::GetASCIIString));
    // GetASCIIString returns the raw bytes without decoding, so C3 A9 stays two chars.
    EXPECT_EQ("\xC3\xA9", Value(Bytes({0x33, 0x03, 0x01, 0xC3, 0xA9}), &QVPSBinDataReader::GetASCIIString));
    EXPECT_EQ(std::string(1, '\0'), Value(Bytes({0x31, 0x01, 0x00}), &QVPSBinDataReader::GetBinaryString));
    // The same NUL payload is accepted by GetBinaryString only under its own tag; under the
    // ASCII-string tag it fails with code 1.
    EXPECT_EQ("code 1", Failure(Bytes({0x30, 0x01, 0x00}), &QVPSBinDataReader::GetBinaryString));
    // The string starts non-empty so the two cases can be told apart: 0x10 leaves it untouched,
    // while 0x13 clears it.
    std::string kept = "kept";
    EXPECT_EQ("", Outcome(Bytes({0x10}), [&](QVPSBinDataReader& r) { r.GetASCIIString(kept); }, true));
    EXPECT_EQ("kept", kept);
    EXPECT_EQ("", Outcome(Bytes({0x13}), [&](QVPSBinDataReader& r) { r.GetASCIIString(kept); }, true));
    EXPECT_EQ("", kept);

    EXPECT_EQ(u"abc", Value(Bytes({0x33, 0x04, 0x03, 'a', 'b', 'c'}), &QVPSBinDataReader::GetUnicodeString));
    EXPECT_EQ(u"", Value(Bytes({0x13}), &QVPSBinDataReader::GetUnicodeString));
    // A surrogate pair written as two three-byte sequences decodes to one supplementary character.
    // The unit count is 2, and the total of 7 covers the count byte plus six bytes.
    EXPECT_EQ(u"\U0001F600", Value(Bytes({0x33, 0x07, 0x02, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
                                  &QVPSBinDataReader::GetUnicodeString));
    // C3 followed by 41 is not a valid sequence, so GetUnicodeString throws code 3.
    EXPECT_EQ("code 3", Failure(Bytes({0x33, 0x03, 0x01, 0xC3, 0x41}), &QVPSBinDataReader::GetUnicodeString));
}

TEST(BinDataReaderTest, RoundTripThroughTheWriter) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    QVPS_StringOutputStream out(16, 16);
    {
        QVPSBinDataWriter w(out);
        // The lengths are chosen past 255 and 65535 (900 bytes of euro signs, then 70000 units),
        // so longer length fields are written and read back.
        w.PutUnicodeString(std::u16string(300, u'\u20AC'));
        w.PutUnicodeString(std::u16string(70000, u'z'));
        w.PutDouble(3e9);
        w.PutDouble(-0.25);
        const double values[] = {1, 2.5, 1e-300};
        w.PutDoubleArray(values, 3);
        w.PutAtom(mgr.FromWideString(u"name\u00E9"));
    }
    std::string bytes = out.Str();
    EXPECT_EQ("", Outcome(bytes, [&](QVPSBinDataReader& r) {
                  std::u16string s;
                  r.GetUnicodeString(s);
                  EXPECT_EQ(std::u16string(300, u'\u20AC'), s);
                  r.GetUnicodeString(s);
                  EXPECT_EQ(std::u16string(70000, u'z'), s);
                  double d;
                  r.GetDouble(d);
                  EXPECT_EQ(3e9, d);
                  r.GetDouble(d);
                  EXPECT_EQ(-0.25, d);
                  std::vector<double> list;
                  r.GetDoubleArray2(list);
                  EXPECT_EQ((std::vector<double>{1, 2.5, 1e-300}), list);
                  QVPSAtomRef atom;
                  r.GetAtom(atom, mgr);
                  EXPECT_EQ(mgr.FromWideString(u"name\u00E9"), atom);
                  // Every written byte is consumed: none remain, and BytesConsumed equals the
                  // buffer size.
                  EXPECT_EQ(0u, r.Available());
                  EXPECT_EQ(bytes.size(), r.BytesConsumed());
              }, false));
}

// The names x and y take numbers 0 and 1. The byte 0x07 yields x here, yet gives code 3 on a fresh
// reader with nothing defined. 0x27, 0x01 yields y, 0x12 gives the empty name, and text "x" gives
// x again. The appended 0x27, 0x05 asks for an undefined number.
TEST(BinDataReaderTest, AtomNumbering) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    std::string bytes = Bytes({0x32, 0x01, 'x', 0x32, 0x01, 'y', 0x07, 0x12, 0x27, 0x01, 0x33, 0x02, 0x01, 'x'});
    EXPECT_EQ("", Outcome(bytes + Bytes({0x27, 0x05}), [&](QVPSBinDataReader& r) {
                  QVPSAtomRef a;
                  const char* expected[] = {"x", "y", "x", "", "y", "x"};
                  for (const char* name : expected) {
                      r.GetAtom(a, mgr);
                      EXPECT_EQ(name, a.GetName());
                  }
                  // The decoded atom compares equal to the manager's own atom for x.
                  EXPECT_EQ(mgr.FromString(std::string("x")), a);
                  try {
                      r.GetAtom(a, mgr);  // number 5 never defined
                      ADD_FAILURE();
                  } catch (const QVPSException& e) {
                      EXPECT_EQ(3, e.getCode());
                      EXPECT_EQ(std::u16string(u"QVPSBinDataReader::GetAtom"), e.GetWhere());
                  }
              }, false));
    QVPSAtomRef a;
    EXPECT_EQ("code 3", Outcome(Bytes({0x07}), [&](QVPSBinDataReader& r) { r.GetAtom(a, mgr); }, true));
    // 0x10 is not an atom at all, so it gives code 1 rather than the code 3 of an undefined
    // number.
    EXPECT_EQ("code 1", Outcome(Bytes({0x10}), [&](QVPSBinDataReader& r) { r.GetAtom(a, mgr); }, true));
    // A 1000-character name whose length is sent as E8 03 (little-endian 1000), read one byte per
    // window.
    std::string longName(1000, 'q');
    std::string longAtom = Bytes({0x52, 0xE8, 0x03}) + longName;
    EXPECT_EQ("", Outcome(longAtom, [&](QVPSBinDataReader& r) { r.GetAtom(a, mgr); }, false));
    EXPECT_EQ(longName, a.GetName());
}

// A name spelled in standard UTF-8 and in the modified form is one atom,
// the one its UTF-16 text makes; each first occurrence still takes a number,
// short names and long ones (read apart) alike.
TEST(BinDataReaderTest, AtomsAreTheirCharactersHoweverSpelled) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    // The same two characters in standard four-byte UTF-8 and as a three-byte surrogate pair.
    const std::string four("\xF0\x90\x80\x81");
    const std::string pair("\xED\xA0\x80\xED\xB0\x81");
    const std::string longName(300, 'k');
    // The third atom's length is 0x012C, or 300: 296 k's plus the four-byte sequence. References
    // 0, 1 and 2 follow, and 0 and 1 both resolve to name because each spelling took its own
    // number.
    const std::string bytes = Bytes({0x32, 0x05}) + "n" + four + Bytes({0x32, 0x07}) + "n" + pair +
                              Bytes({0x52, 0x2C, 0x01}) + longName.substr(4) + four +
                              Bytes({0x27, 0x00, 0x27, 0x01, 0x27, 0x02});
    EXPECT_EQ("", Outcome(bytes, [&](QVPSBinDataReader& r) {
                  const QVPSAtomRef name = mgr.FromWideString(u"n\U00010001");
                  const QVPSAtomRef longAtom = mgr.FromWideString(u"" + std::u16string(296, u'k') + u"\U00010001");
                  const QVPSAtomRef expected[] = {name, name, longAtom, name, name, longAtom};
                  for (const QVPSAtomRef& e : expected) {
                      QVPSAtomRef a;
                      r.GetAtom(a, mgr);
                      EXPECT_EQ(e, a);
                  }
                  // GetName reports the surrogate-pair spelling, whichever spelling was read.
                  EXPECT_EQ("n" + pair, name.GetName());
              }, false));
}

TEST(BinDataReaderTest, RealLists) {
    // The list starts non-empty so that the empty result shows GetDoubleArray2 replaces its
    // contents.
    std::vector<double> list = {9};
    EXPECT_EQ("", Outcome(Bytes({0x00}), [&](QVPSBinDataReader& r) { r.GetDoubleArray2(list); }, true));
    EXPECT_TRUE(list.empty());
    double fixed[6] = {};
    // A four-element list is read into a six-slot array. GetDoubleArray1 throws code 4 on the
    // count mismatch before reading any element. The reader is built directly, not through
    // Outcome, so Available can be checked after the throw.
    std::string four = Bytes({0x20, 0x04, 0x03, 0x03, 0x03, 0x03});
    QVPS_StringInputStream s(four.data(), uint32_t(four.size()), false);
    QVPSBinDataReader r(s);
    try {
        r.GetDoubleArray1(fixed, 6);
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(4, e.getCode());
        EXPECT_EQ(std::u16string(u"QVPSBinDataReader::GetDoubleArray1"), e.GetWhere());
    }
    EXPECT_EQ(4u, r.Available());  // no element was read
    double two[2];
    // An integer 1 and a float 0.5 in one list both become doubles.
    EXPECT_EQ("", Outcome(Bytes({0x20, 0x02, 0x23, 0x01, 0x64, 0, 0, 0, 0x3F}),
                          [&](QVPSBinDataReader& rr) { rr.GetDoubleArray1(two, 2); }, false));
    EXPECT_EQ(1.0, two[0]);
    EXPECT_EQ(0.5, two[1]);
    // A lone number is not a list: code 1.
    EXPECT_EQ("code 1", Outcome(Bytes({0x23, 0x01}), [&](QVPSBinDataReader& rr) { rr.GetDoubleArray2(list); }, true));
}

TEST(BinDataReaderTest, EndOfData) {
    // Single-byte reads at end of data throw QVS::Exception with an Unexpected EOF message naming
    // the method. ReadBytes, SkipBytes and a payload cut short instead report code 2.
    EXPECT_EQ("QVPSBinDataReader::ReadUChar: Unexpected EOF",
              Outcome("", [](QVPSBinDataReader& r) { r.ReadUChar(); }, true));
    EXPECT_EQ("QVPSBinDataReader::PeekUChar: Unexpected EOF",
              Outcome("", [](QVPSBinDataReader& r) { r.PeekUChar(); }, true));
    EXPECT_EQ("QVPSBinDataReader::ReadSChar: Unexpected EOF",
              Outcome("", [](QVPSBinDataReader& r) { r.ReadSChar(); }, false));
    EXPECT_EQ("code 2", Outcome("ab", [](QVPSBinDataReader& r) {
                  char out[4];
                  r.ReadBytes(out, 4);
              }, false));
    EXPECT_EQ("code 2", Outcome("ab", [](QVPSBinDataReader& r) { r.SkipBytes(3); }, false));
    EXPECT_EQ("code 2", Failure(Bytes({0x63, 0x01, 0x02}), &QVPSBinDataReader::GetSignedLong));
    // A tag whose length byte is missing fails in ReadUChar with EOF, not with code 2.
    EXPECT_EQ("QVPSBinDataReader::ReadUChar: Unexpected EOF",
              Failure(Bytes({0x30}), &QVPSBinDataReader::GetASCIIString));
    EXPECT_EQ("", Outcome(Bytes({7, 8}), [](QVPSBinDataReader& r) {
                  // PeekUChar does not consume, so the following ReadUChar sees the same 7.
                  EXPECT_EQ(7, r.PeekUChar());
                  EXPECT_EQ(7, r.ReadUChar());
                  EXPECT_EQ(8, r.ReadSChar());
                  EXPECT_EQ(0u, r.Available());
              }, true));
    EXPECT_EQ("", Outcome(Bytes({1, 2, 3, 4, 5, 6}), [](QVPSBinDataReader& r) {
                  // Multi-byte reads are little-endian: bytes 1, 2 give 0x0201 and bytes 3 to 6
                  // give 0x06050403.
                  EXPECT_EQ(0x0201u, r.ReadUShort());
                  EXPECT_EQ(0x06050403u, r.ReadULong());
              }, false));
}

TEST(BinDataReaderTest, ReadLengthRefusesWideAndInvalidWidths) {
    // ReadLength throws int 0 for each of these tags even though eight bytes are available.
    for (int tag : {0x90, 0xB0, 0xD3, 0xF0}) {
        EXPECT_EQ("int 0", Outcome(Bytes({1, 2, 3, 4, 5, 6, 7, 8}),
                                   [&](QVPSBinDataReader& r) { r.ReadLength(uint8_t(tag)); }, true));
    }
    std::string s;
    // GetASCIIString passes on the same int 0 for such a tag.
    EXPECT_EQ("int 0", Failure(Bytes({0x90, 1, 2, 3, 4, 5, 6, 7, 8}), &QVPSBinDataReader::GetASCIIString));
}

TEST(BinDataReaderTest, HostileLengthsNeverReserveMemory) {
    // Each case declares a length of FF FF FF FF, close to 4 GiB, but supplies only a few bytes.
    // Every read must fail, and no allocation made during it may reach 64 KiB.
    const std::vector<std::pair<std::string, std::function<void(QVPSBinDataReader&)>>> cases = {
        {Bytes({0x70, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}), [](QVPSBinDataReader& r) { std::string s; r.GetASCIIString(s); }},
        {Bytes({0x71, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [](QVPSBinDataReader& r) { std::string s; r.GetBinaryString(s); }},
        {Bytes({0x73, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0, 'a'}), [](QVPSBinDataReader& r) { std::u16string s; r.GetUnicodeString(s); }},
        // A damaged unit count as large as the byte count allows.
        {Bytes({0x73, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a'}), [](QVPSBinDataReader& r) { std::u16string s; r.GetUnicodeString(s); }},
        {Bytes({0x72, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [](QVPSBinDataReader& r) { QVPSAtomRef a; r.GetAtom(a, QVPSKeyMgr::Instance()); }},
        {Bytes({0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}), [](QVPSBinDataReader& r) { std::vector<double> v; r.GetDoubleArray2(v); }},
        {Bytes({0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}), [](QVPSBinDataReader& r) { r.SkipUnknown(); }},
        {Bytes({0x70, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [](QVPSBinDataReader& r) { r.SkipUnknown(); }},
    };
    for (const auto& c : cases) {
        QVPS_StringInputStream s(c.first.data(), uint32_t(c.first.size()), false);
        // The counter is cleared and the watch armed before the reader is built, so the reader's
        // own allocations count too.
        gLargest = 0;
        gWatch = true;
        std::string outcome;
        try {
            QVPSBinDataReader r(s);
            c.second(r);
        } catch (const QVPSException& e) {
            outcome = "code " + std::to_string(e.getCode());
        } catch (const QVS::Exception&) {
            // End-of-data failures arrive as QVS::Exception and are labelled eof; any failure
            // passes, and only success does not.
            outcome = "eof";
        }
        gWatch = false;
        EXPECT_FALSE(outcome.empty()) << Hex(c.first);
        EXPECT_LT(gLargest.load(), size_t(64 * 1024)) << Hex(c.first);
    }
}

TEST(BinDataReaderTest, MalformedUnicodeCounts) {
    // Total smaller than the width of its count field; more units than bytes.
    EXPECT_EQ("code 4", Failure(Bytes({0x53, 0x01, 0x00, 0x01, 0x00}), &QVPSBinDataReader::GetUnicodeString));
    // A count of 9 units where only two bytes follow.
    EXPECT_EQ("code 4", Failure(Bytes({0x33, 0x03, 0x09, 'a', 'b'}), &QVPSBinDataReader::GetUnicodeString));
    EXPECT_EQ("code 4", Failure(Bytes({0x33, 0x03, 0x03, 0xC3, 0xA9}), &QVPSBinDataReader::GetUnicodeString));
    // A total of 3 is smaller than the four-byte count field, and GetASCIIString applies the same
    // check.
    EXPECT_EQ("code 4", Failure(Bytes({0x73, 3, 0, 0, 0, 0, 0, 0, 0}), &QVPSBinDataReader::GetASCIIString));
}

// A short string with more data after it is read in place; it must read,
// and fail, exactly as one at the end of the data or split over windows.
TEST(BinDataReaderTest, UnicodeStringsFollowedByMoreData) {
    const std::string cases[] = {
        Bytes({0x33, 0x04, 0x03, 'a', 'b', 'c'}),
        Bytes({0x33, 0x01, 0x00}),
        Bytes({0x33, 0x00}),
        Bytes({0x33, 0x07, 0x02, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
        Bytes({0x33, 0x03, 0x01, 0xC3, 0x41}),  // bad sequence
        Bytes({0x33, 0x03, 0x09, 'a', 'b'}),    // more units than bytes
        Bytes({0x33, 0x02, 0x00, 'a'}),         // bytes but no unit
    };
    for (const std::string& bytes : cases) {
        std::u16string alone, followed;
        // The expected outcome comes from reading the value as the last thing in the data. The
        // 0x13 appended afterwards must then read as empty, which shows the first read stopped
        // exactly at its own end.
        const std::string expected =
            Outcome(bytes, [&](QVPSBinDataReader& r) { r.GetUnicodeString(alone); }, true);
        for (bool allAtOnce : {true, false}) {
            std::u16string next = u"x";
            const std::string outcome = Outcome(
                bytes + Bytes({0x13}),
                [&](QVPSBinDataReader& r) {
                    r.GetUnicodeString(followed);
                    r.GetUnicodeString(next);
                },
                allAtOnce);
            EXPECT_EQ(expected, outcome) << Hex(bytes);
            // The values are compared only when the read succeeded.
            if (expected.empty()) {
                EXPECT_EQ(alone, followed) << Hex(bytes);
                EXPECT_EQ(u"", next) << Hex(bytes);
            }
        }
    }
}

TEST(BinDataReaderTest, SkipUnknownSkipsWholeValues) {
    // left is the number of bytes that remain after one SkipUnknown, that is, the trailing 0xAA
    // bytes that are not part of the skipped value.
    struct Case {
        std::string bytes;
        uint32_t left;
    };
    const Case cases[] = {
        {Bytes({0x20, 0x02, 0x23, 0x01, 0x64, 0x00, 0x00, 0x00, 0x3F}), 0},
        {Bytes({0x84, 1, 2, 3, 4, 5, 6, 7, 8, 0xAA}), 1},
        {Bytes({0x21, 0x01, 0xAA}), 1},
        {Bytes({0x12, 0xAA}), 1},
        {Bytes({0x33, 0x04, 0x03, 'a', 'b', 'c', 0xAA, 0xAA}), 2},
        {Bytes({0x20, 0x01, 0x20, 0x01, 0x03, 0xAA}), 1},  // nested lists
    };
    for (const Case& c : cases) {
        EXPECT_EQ("", Outcome(c.bytes, [&](QVPSBinDataReader& r) {
                      r.SkipUnknown();
                      EXPECT_EQ(c.left, r.Available()) << Hex(c.bytes);
                  }, true));
    }
    // An unknown width throws int 0 here, as it does in ReadLength.
    EXPECT_EQ("int 0", Outcome(Bytes({0xA5, 1}), [](QVPSBinDataReader& r) { r.SkipUnknown(); }, true));
    // Deeply nested lists are skipped without recursion.
    std::string deep;
    // 200000 levels, each a one-element list, ending in a single value.
    for (int i = 0; i < 200000; ++i) deep += Bytes({0x20, 0x01});
    deep += Bytes({0x03});
    EXPECT_EQ("", Outcome(deep, [](QVPSBinDataReader& r) { r.SkipUnknown(); }, true));
}

TEST(BinDataReaderTest, MatchHeader) {
    // A match consumes the three header bytes plus the two after them and sets is2 from those. A
    // mismatch leaves all six bytes, and after a match length and data describe the single
    // remaining byte.
    std::string bytes = Bytes({0x41, 0x42, 0x43, 0x02, 0x00, 0x7F});
    QVPS_StringInputStream s(bytes.data(), 6, false);
    {
        QVPS_InputBlock block(s, true);
        bool matched, is2;
        block.MatchHeader("ABD", matched, is2);
        EXPECT_FALSE(matched);
        EXPECT_EQ(6u, block.length);
        block.MatchHeader("ABC", matched, is2);
        EXPECT_TRUE(matched);
        EXPECT_TRUE(is2);
        ASSERT_EQ(1u, block.length);
        EXPECT_EQ(0x7F, block.data[0]);
    }
    // Exactly the header with nothing after it is not a match, and both flags are set to false.
    QVPS_StringInputStream exact("ABC", 3, false);
    QVPS_InputBlock block(exact, true);
    bool matched = true, is2 = true;
    block.MatchHeader("ABC", matched, is2);
    EXPECT_FALSE(matched);
    EXPECT_FALSE(is2);
    // With one byte after the header it still matches, is2 is false because that byte is 3, and
    // length drops to 0.
    QVPS_StringInputStream short4("ABC\x03", 4, false);
    QVPS_InputBlock b4(short4, true);
    b4.MatchHeader("ABC", matched, is2);
    EXPECT_TRUE(matched);
    EXPECT_FALSE(is2);
    EXPECT_EQ(0u, b4.length);  // never past the window
}

}  // namespace
