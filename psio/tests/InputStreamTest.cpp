/*
 * Tests the input stream contract on memory streams, a chunked test stream and
 * QVPS_SubInputFilter2. Reads stop at the end, only one QVPS_InputBlock may be attached at a time,
 * and seeks are clamped to the data. Streams that cannot seek reject every seek with the same
 * error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_SubInputFilter2.h"
#include "psutil/QVPSException.h"
#include "psio/tests/TestUtil.h"

namespace {

// Byte i holds the value i, so a byte read tells its offset.
const std::string kTen = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});

// Attaches a second block while the first is still attached, which the stream must refuse with
// "input stream busy". Returns the origin of that error, or an empty string when nothing was
// thrown.
std::u16string BusyWhere(QVPS_InputStream& s) {
    QVPS_InputBlock first(s, true);
    try {
        QVPS_InputBlock second(s, true);
    } catch (const QVPSException& e) {
        EXPECT_EQ(u"input stream busy", e.getMessage());
        return e.GetWhere();
    }
    return u"";
}

TEST(InputStreamTest, ReadStopsAtTheEnd) {
    QVPS_StringInputStream s("abcd", 4, false);
    char out[10];
    // A zero-length read returns 0 and leaves the position at 0.
    EXPECT_EQ(0u, s.Read(out, 0));
    EXPECT_EQ(0u, s.CurPos());
    EXPECT_EQ(4u, s.Read(out, 10));
    EXPECT_EQ("abcd", std::string(out, 4));
    EXPECT_EQ(4u, s.CurPos());
    EXPECT_EQ(0u, s.Read(out, 10));
}

TEST(InputStreamTest, ReadAcrossManyWindows) {
    // With 3-byte windows, the first 7 bytes span three windows, and asking for 100 after that
    // yields the 9 left.
    ChunkedInputStream s("0123456789abcdef", 3);
    char out[16];
    EXPECT_EQ(7u, s.Read(out, 7));
    EXPECT_EQ(9u, s.Read(out + 7, 100));
    EXPECT_EQ("0123456789abcdef", std::string(out, 16));
}

// Each stream type reports the busy error from its own Attach.
TEST(InputStreamTest, OneBlockAtATimeExceptAtTheEnd) {
    QVPS_StringInputStream s("ab", 2, true);
    EXPECT_EQ(u"QVPS_StringInputStream::Attach", BusyWhere(s));
    s.SeekToEnd();
    QVPS_InputBlock a(s, true);
    QVPS_InputBlock b(s, true);  // at the end: no check, stays empty
    EXPECT_EQ(0u, b.length);
    EXPECT_EQ(nullptr, b.data);

    ChunkedInputStream c("xyz", 2);
    EXPECT_EQ(u"QVPS_BufferedInputStream::Attach", BusyWhere(c));
    QVPS_StringInputStream parent(kTen.data(), 10, false);
    QVPS_SubInputFilter2 sub(&parent, 2, 3, false);
    EXPECT_EQ(u"QVPS_SubInputFilter2::Attach", BusyWhere(sub));
}

// Advance(n, true) consumes n bytes and sets the block to the rest of the window. After 4, 6 bytes
// remain, starting at byte 4, and consuming the whole window puts the stream at 10.
TEST(InputStreamTest, ReleaseAdvancesByTheConsumedBytes) {
    QVPS_StringInputStream s(kTen.data(), 10, false);
    QVPS_InputBlock block(s, true);
    ASSERT_EQ(10u, block.length);
    block.Advance(0, true);  // returned unused: same window again
    EXPECT_EQ(0, block.data[0]);
    block.Advance(4, true);
    EXPECT_EQ(6u, block.length);
    EXPECT_EQ(4, block.data[0]);
    block.Advance(100, true);  // more than the window: pinned to its end
    EXPECT_EQ(0u, block.length);
    EXPECT_EQ(10u, s.CurPos());
}

// Offset 2 and length 3 give bytes 2 to 4, with a known size of 3, and reads stop after them. The
// clone starts at the window's beginning wherever sub is, and SeekBegin(1) leaves two bytes.
TEST(InputStreamTest, SubFilterWindow) {
    QVPS_StringInputStream parent(kTen.data(), 10, false);
    QVPS_SubInputFilter2 sub(&parent, 2, 3, false);
    bool known = false;
    EXPECT_EQ(3u, sub.Size(known));
    EXPECT_TRUE(known);
    char c;
    ASSERT_EQ(1u, sub.Read(&c, 1));
    EXPECT_EQ(2, c);
    EXPECT_EQ(1u, sub.CurPos());
    char rest[8];
    EXPECT_EQ(2u, sub.Read(rest, 8));
    EXPECT_EQ(Bytes({3, 4}), std::string(rest, 2));
    EXPECT_EQ(0u, sub.Read(rest, 8));

    std::unique_ptr<QVPS_InputStream> clone(sub.Clone());
    EXPECT_EQ(3u, clone->Read(rest, 8));
    EXPECT_EQ(Bytes({2, 3, 4}), std::string(rest, 3));
    sub.SeekBegin(1);
    EXPECT_EQ(2u, sub.Read(rest, 8));
}

// A parent that cannot seek refuses a window at offset 1. After 3 bytes were read, offset 0 and
// length 4 give bytes 3 to 6.
TEST(InputStreamTest, SubFilterOverUnseekableParent) {
    ChunkedInputStream parent(kTen, 4);
    EXPECT_THROW(QVPS_SubInputFilter2(&parent, 1, 3, false), QVPSException);
    char skip[3];
    parent.Read(skip, 3);
    QVPS_SubInputFilter2 sub(&parent, 0, 4, false);  // starts where the parent is
    char out[8];
    EXPECT_EQ(4u, sub.Read(out, 8));
    EXPECT_EQ(Bytes({3, 4, 5, 6}), std::string(out, 4));
}

// A memory stream's SubStream is again a memory stream over the range. A range past the end is cut
// to the bytes there, so 8 + 100 leaves 2.
TEST(InputStreamTest, SubStreamOfMemoryIsMemoryOverTheRange) {
    QVPS_StringInputStream s(kTen.data(), 10, false);
    std::unique_ptr<QVPS_InputStream> sub(s.SubStream(7, 3));
    EXPECT_NE(nullptr, dynamic_cast<QVPS_StringInputStream*>(sub.get()));
    bool known;
    EXPECT_EQ(3u, sub->Size(known));
    std::unique_ptr<QVPS_InputStream> beyond(s.SubStream(8, 100));
    EXPECT_EQ(2u, beyond->Size(known));
    std::unique_ptr<QVPS_InputStream> generic(static_cast<QVPS_InputStream&>(
        *std::unique_ptr<QVPS_InputStream>(new ChunkedInputStream(kTen, 4))).SubStream(0, 2));
    char out[4];
    EXPECT_EQ(2u, generic->Read(out, 4));
}

// SeekCur(-5) from 0 stops at 0 and SeekBegin(50) at 10. SeekEnd(-3) then gives 7, and Skip(2)
// moves on to 9.
TEST(InputStreamTest, SeeksArePinnedInsideTheBytes) {
    QVPS_StringInputStream s(kTen.data(), 10, false);
    s.SeekCur(-5);
    EXPECT_EQ(0u, s.CurPos());
    s.SeekBegin(50);
    EXPECT_EQ(10u, s.CurPos());
    s.SeekEnd(-3);
    EXPECT_EQ(7u, s.CurPos());
    s.Skip(2);
    EXPECT_EQ(9u, s.CurPos());
    s.Rewind();
    EXPECT_EQ(0u, s.CurPos());
}

// Each seek throws code 0 with "seek unsupported". Rewind reports SeekBegin and Skip reports
// SeekCur as its origin.
TEST(InputStreamTest, BufferedStreamsCannotSeek) {
    ChunkedInputStream s("abc", 2);
    EXPECT_FALSE(s.CanSeek());
    struct Case {
        void (*call)(QVPS_InputStream&);
        const char16_t* where;
    };
    const Case cases[] = {
        {[](QVPS_InputStream& x) { x.SeekBegin(0); }, u"QVPS_InputStream::SeekBegin"},
        {[](QVPS_InputStream& x) { x.SeekCur(1); }, u"QVPS_InputStream::SeekCur"},
        {[](QVPS_InputStream& x) { x.SeekEnd(0); }, u"QVPS_InputStream::SeekEnd"},
        {[](QVPS_InputStream& x) { x.CurPos(); }, u"QVPS_InputStream::CurPos"},
        {[](QVPS_InputStream& x) { x.Rewind(); }, u"QVPS_InputStream::SeekBegin"},
        {[](QVPS_InputStream& x) { x.Skip(1); }, u"QVPS_InputStream::SeekCur"},
    };
    for (const Case& c : cases) {
        try {
            c.call(s);
            ADD_FAILURE() << "no throw";
        } catch (const QVPSException& e) {
            EXPECT_EQ(std::u16string(c.where), e.GetWhere());
            EXPECT_EQ(u"seek unsupported", e.getMessage());
            EXPECT_EQ(0, e.getCode());
        }
    }
}

// CopyTo returns the bytes it copied: asking for 5 at offset 5 of 8 gives 3. CopyAll returns the
// total across the chunked stream's windows, 10.
TEST(InputStreamTest, CopyToAndCopyAll) {
    QVPS_StringInputStream s("abcdefgh", 8, false);
    s.SeekBegin(5);
    QVPS_StringOutputStream out(2, 2);
    EXPECT_EQ(3u, s.CopyTo(out, 5));
    EXPECT_EQ("fgh", out.Str());
    ChunkedInputStream c("0123456789", 3);
    QVPS_StringOutputStream all(1, 1);
    EXPECT_EQ(10u, c.CopyAll(all));
    EXPECT_EQ("0123456789", all.Str());
}

// The true flag makes the stream copy its bytes, so overwriting temp and ending its scope leave
// the data read unchanged.
TEST(InputStreamTest, CopiedDataOutlivesTheCaller) {
    std::unique_ptr<QVPS_StringInputStream> s;
    {
        std::string temp = "xyz";
        s.reset(new QVPS_StringInputStream(temp.data(), 3, true));
        temp.assign("___");
    }
    char out[3];
    ASSERT_EQ(3u, s->Read(out, 3));
    EXPECT_EQ("xyz", std::string(out, 3));
}

}  // namespace
