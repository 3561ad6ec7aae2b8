/*
 * Tests the output streams and the UTF-8 writer. It covers how the string stream grows, fails and
 * seeks, how the buffered stream passes on blocks, and how the writer encodes text, takes its
 * plain-ASCII shortcut, keeps mixed output in order and reports a failing stream. Each test sends
 * output to a QVPS_StringOutputStream or a test stream, drives it through public calls and
 * flushes. It then compares the collected bytes, usually as Hex text, so a mismatch shows byte by
 * byte. FailingStream and FailureCode let one case table check both which call raises an error and
 * which code it carries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_UTF8OutputWriter.h"
#include "psutil/QVPSException.h"
#include "psio/tests/TestUtil.h"

namespace {

// Capacity 4 with step 4: the 10-byte write is short by 6, more than the step, so capacity becomes
// exactly 10. The next single byte is short by only 1, so capacity grows by the step to 14.
TEST(OutputStreamTest, StringStreamGrowsByStepOrShortfall) {
    QVPS_StringOutputStream s(4, 4);
    EXPECT_EQ(10u, s.Write("0123456789", 10));
    EXPECT_EQ(10u, s.Capacity());
    s.PutByte('x');
    EXPECT_EQ(14u, s.Capacity());
    EXPECT_EQ("0123456789x", s.Str());
    EXPECT_EQ(11u, s.CurPos());
}

// With step 0, a PutByte past capacity 1 throws code 4, reported from Write, and 'b' is not
// stored. The stream stays usable: the five-byte Write afterwards still fits and lands after 'a'.
TEST(OutputStreamTest, StringStreamWithoutStep) {
    QVPS_StringOutputStream s(1, 0);
    s.PutByte('a');
    try {
        s.PutByte('b');
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(4, e.getCode());
        EXPECT_EQ(u"can not increment buffer", e.getMessage());
        EXPECT_EQ(std::u16string(u"QVPS_StringOutputStream::Write"), e.GetWhere());
    }
    EXPECT_EQ(5u, s.Write("bcdef", 5));
    EXPECT_EQ("abcdef", s.Str());
}

// Bytes skipped by seeking past the end read back as zeros: positions 2 to 13 hold twelve '\0'
// between "ab" and 'z'. After seeking back and writing one byte, Str holds only "aQ", so nothing
// after the write position counts any more.
TEST(OutputStreamTest, SeekBeyondTheBufferNeverWritesOutsideIt) {
    QVPS_StringOutputStream s(4, 4);
    s.Write("ab", 2);
    s.SeekEnd(10);  // position 14, capacity 4
    s.PutByte('z');
    EXPECT_EQ(15u, s.Used());
    EXPECT_GE(s.Capacity(), 15u);
    std::string all = s.Str();
    EXPECT_EQ(std::string("ab") + std::string(12, '\0') + "z", all);
    s.SeekBegin(1);
    s.Write("Q", 1);
    EXPECT_EQ("aQ", s.Str());
}

// The buffer passes on what it holds as soon as more bytes would fill it, so it never keeps the
// full size. After "abc" are held, 'd' would make four, so "abc" goes out and 'd' waits for Flush.
// A Flush with nothing held adds no block, and CurPos is not supported and throws.
TEST(OutputStreamTest, BufferedStreamPassesBlocks) {
    RecordingOutputStream four(4);
    for (char c : std::string("abcd")) four.PutByte(c);
    ASSERT_EQ(1u, four.blocks.size());
    EXPECT_EQ("abc", four.blocks[0]);
    four.Flush();
    EXPECT_EQ("d", four.blocks[1]);
    four.Write("wxyz", 4);  // a full-size write goes straight through
    EXPECT_EQ("wxyz", four.blocks[2]);
    four.Write("ab", 2);
    four.Write("cd", 2);  // would fill the buffer: pending bytes go first
    EXPECT_EQ("ab", four.blocks[3]);
    four.Flush();
    EXPECT_EQ("cd", four.blocks[4]);
    four.Flush();
    EXPECT_EQ(5u, four.blocks.size());
    EXPECT_EQ(4u, four.BufferSize());
    EXPECT_THROW(four.CurPos(), QVPSException);
}

// Runs fill on a writer over a fresh string stream and flushes it inside the inner scope before
// reading the bytes. The false argument leaves the stream owned here, in contrast with the last
// test, which passes true. It takes a function pointer, so only captureless lambdas fit.
std::string Utf8Of(void (*fill)(QVPS_OutputWriter&)) {
    QVPS_StringOutputStream out(4, 4);
    {
        QVPS_UTF8OutputWriter w(&out, false);
        fill(w);
        w.Flush();
    }
    return out.Str();
}

// PutPlainASCII writes the plain prefix exactly as PutUnicodeChars would and
// leaves the rest to the caller.
TEST(OutputStreamTest, UTF8WriterPutsPlainASCIIPrefix) {
    // Worked example: "ampersand after a full eight" counts 'a' to 'h', ',' and ' ' as plain, then
    // stops at '&', giving 10. "quote within the first eight" stops at '"', giving 2.
    const std::u16string longRun(1200, u'q');  // more than one step of the writer
    struct Case {
        const char* what;
        std::u16string units;
        uint32_t written;
    };
    const Case cases[] = {
        {"all plain", u"Hello, World ~\u007F", 15},
        {"stops in a word of four", u"abcdef<ghij", 6},
        {"stops at each markup character", u"0123456789>abc", 10},
        {"quote within the first eight", u"ab\"cdefghijk", 2},
        {"ampersand after a full eight", u"abcdefgh, &xyz", 10},
        {"unit 0x8000 reads as no ASCII", u"abcdefg" + std::u16string(1, char16_t(0x8000)) + u"hijk", 7},
        {"stops at a non-ASCII unit", u"abcd\u00E9fgh", 4},
        {"shorter than eight, all plain", u"Ghotuo", 6},
        {"markup within a word of four", u"ab<d", 2},
        {"unit 0x8000 in a word of four after eight",
         u"abcdefghij" + std::u16string(1, char16_t(0x8000)) + u"k", 10},
        {"stops at U+0000", u"ab" + std::u16string(1, u'\0') + u"cd", 2},
        {"stops at a control", u"ab\tcd", 2},
        {"0xFFFF before '>' fails its word", u"xy" + std::u16string(1, char16_t(0xFFFF)) + u">zzzz", 2},
        {"a surrogate pair", u"ab\U0001F600", 2},
        {"long run", longRun + u"&", 1200},
        {"empty", u"", 0},
    };
    // Writer a writes the plain prefix and passes the rest to PutUnicodeChars, while writer b
    // encodes everything through PutUnicodeChars. The two byte strings must match, so the shortcut
    // must stop exactly at the first unit it declines and write those units as the general path
    // would.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVPS_StringOutputStream fast(4, 4), reference(4, 4);
        {
            QVPS_UTF8OutputWriter a(&fast, false), b(&reference, false);
            const uint32_t n = a.PutPlainASCII(c.units.data(), uint32_t(c.units.size()));
            EXPECT_EQ(c.written, n);
            a.PutUnicodeChars(c.units.data() + n, uint32_t(c.units.size() - n));
            b.PutUnicodeChars(c.units.data(), uint32_t(c.units.size()));
            a.Flush();
            b.Flush();
        }
        EXPECT_EQ(Hex(reference.Str()), Hex(fast.Str()));
    }
    // A high surrogate waiting for its pair keeps the next unit for Encode.
    QVPS_StringOutputStream out(4, 4);
    {
        // Once a lone high surrogate is pending, PutPlainASCII writes nothing. The low unit is
        // left for PutUnicodeChars to pair, giving the four-byte form of U+1F600.
        QVPS_UTF8OutputWriter w(&out, false);
        const char16_t high = 0xD83D;
        const std::u16string rest = std::u16string(1, char16_t(0xDE00)) + u"ok";
        w.PutUnicodeChars(&high, 1);
        EXPECT_EQ(0u, w.PutPlainASCII(rest.data(), uint32_t(rest.size())));
        w.PutUnicodeChars(rest.data(), uint32_t(rest.size()));
        w.Flush();
    }
    EXPECT_EQ(Hex(Bytes({0xF0, 0x9F, 0x98, 0x80}) + "ok"), Hex(out.Str()));
}

// U+0000 becomes the two bytes C0 80, not a single zero byte. Any surrogate left without a partner
// becomes EF BF BD, and of two highs before a low, only the first is replaced.
TEST(OutputStreamTest, UTF8WriterWritesStandardUTF8) {
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {std::u16string(1, u'\0'), Bytes({0xC0, 0x80})},
        {u"A\u00E9", Bytes({0x41, 0xC3, 0xA9})},
        {u"\u20AC", Bytes({0xE2, 0x82, 0xAC})},
        {u"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {std::u16string(1, char16_t(0xD83D)) + u"x", Bytes({0xEF, 0xBF, 0xBD, 0x78})},  // lone high
        {std::u16string(1, char16_t(0xDE00)), Bytes({0xEF, 0xBF, 0xBD})},               // lone low
        {std::u16string(1, char16_t(0xD83D)), Bytes({0xEF, 0xBF, 0xBD})},               // high at the end
        {std::u16string(2, char16_t(0xD83D)) + char16_t(0xDE00), Bytes({0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80})},
        // ASCII runs long enough for the four-unit steps, broken by U+0000 and U+0080
        {u"abc" + std::u16string(1, u'\0') + u"defgh\u0080ijklm",
         "abc" + Bytes({0xC0, 0x80}) + "defgh" + Bytes({0xC2, 0x80}) + "ijklm"},
    };
    // The bulk call must report every unit as consumed and produce the same bytes as feeding the
    // units one at a time through PutUnicodeChar.
    for (const Case& c : cases) {
        QVPS_StringOutputStream bulk(4, 4), single(4, 4);
        {
            QVPS_UTF8OutputWriter a(&bulk, false), b(&single, false);
            EXPECT_EQ(c.units.size(), a.PutUnicodeChars(c.units.data(), uint32_t(c.units.size())));
            for (char16_t u : c.units) b.PutUnicodeChar(u);
            a.Flush();
        }  // b flushes in its destructor
        EXPECT_EQ(Hex(c.bytes), Hex(bulk.Str()));
        EXPECT_EQ(Hex(c.bytes), Hex(single.Str()));
    }
}

// PutChar and PutChars treat each byte as a Latin-1 code point (0xE9 gives C3 A9, 0xFF gives C3
// BF). PutByte and PutBytes pass bytes on unchanged, including a zero byte, which here stays 00
// rather than C0 80.
TEST(OutputStreamTest, UTF8WriterTakesBytesAsLatin1AndRawBytesUnencoded) {
    EXPECT_EQ(Bytes({0xC3, 0xA9}), Utf8Of([](QVPS_OutputWriter& w) { w.PutChar('\xE9'); }));
    EXPECT_EQ(Bytes({0x61, 0xC3, 0xBF}), Utf8Of([](QVPS_OutputWriter& w) { w.PutChars("a\xFF", 2); }));
    EXPECT_EQ(Bytes({0xE9, 0xFF, 0x00}), Utf8Of([](QVPS_OutputWriter& w) {
                  w.PutByte(0xE9);
                  w.PutBytes("\xFF\0", 2);
              }));
    QVPS_StringOutputStream out(4, 4);
    QVPS_UTF8OutputWriter w(&out, false);
    EXPECT_STREQ("UTF-8", w.EncodingName());
}

// The writer gathers output before it reaches the stream: long mixed output
// (text, raw bytes small and large, surrogate pairs split across calls)
// must arrive complete and in order.
TEST(OutputStreamTest, UTF8WriterKeepsOrderAcrossLongMixedOutput) {
    // '<' goes out as the single byte '<'. Each piece encodes to 8 bytes: a and b take one each, é
    // takes two, € takes three and '<' one.
    const std::u16string piece = u"ab\u00E9\u20AC<";
    const std::string pieceBytes = "ab\xC3\xA9\xE2\x82\xAC<";
    const std::string large(20000, 'R');  // beyond any writer buffer
    std::string expected;
    QVPS_StringOutputStream out(4, 4);
    {
        QVPS_UTF8OutputWriter w(&out, false);
        // Each turn adds 8 + 4 + 1 = 13 bytes. Turns 999, 1999 and 2999 also add 20000 raw bytes,
        // so the output reaches 3000 × 13 + 60000 = 99000 bytes.
        for (int i = 0; i < 3000; ++i) {
            w.PutUnicodeChars(piece.data(), uint32_t(piece.size()));
            expected += pieceBytes;
            const char16_t high = 0xD83D, low = 0xDE00;  // one pair over two calls
            w.PutUnicodeChars(&high, 1);
            w.PutUnicodeChars(&low, 1);
            expected += Bytes({0xF0, 0x9F, 0x98, 0x80});
            w.PutByte('|');
            expected += '|';
            if (i % 1000 == 999) {
                w.PutBytes(large.data(), uint32_t(large.size()));
                expected += large;
            }
        }
        // A pending high surrogate is resolved before raw bytes go out, so EF BF BD comes before
        // "end".
        const char16_t dangling = 0xD83D;  // a high surrogate, then raw bytes
        w.PutUnicodeChars(&dangling, 1);
        w.PutBytes("end", 3);
        expected += Bytes({0xEF, 0xBF, 0xBD}) + "end";
        w.Flush();
    }
    // The sizes are compared first so a mismatch stops early. The full comparison uses EXPECT_TRUE
    // so that gtest does not print two strings of about 99000 bytes.
    ASSERT_EQ(expected.size(), out.Str().size());
    EXPECT_TRUE(expected == out.Str());
}

// Takes `room` bytes, then fails every write; fails Flush when asked to.
class FailingStream : public QVPS_OutputStream {
public:
    // room is the total number of bytes accepted and taken keeps what was written. flushFails
    // makes Flush throw code 10 even when the bytes fit.
    FailingStream(uint32_t room, bool flushFails) : room(room), flushFails(flushFails) {}
    void PutByte(uint8_t byte) override { Write(&byte, 1); }
    uint32_t Write(const void* bytes, uint32_t n) override {
        // The free space is room minus what was taken, clamped at zero so the unsigned subtraction
        // cannot wrap. With room 2, "abc" asks for 3 and throws code 9, and nothing of it is kept.
        if (n > room - std::min<size_t>(room, taken.size())) throw QVPSException(9, u"FailingStream", u"disk full");
        taken.append(static_cast<const char*>(bytes), n);
        return n;
    }
    void Flush() override {
        if (flushFails) throw QVPSException(10, u"FailingStream", u"cannot sync");
    }
    uint32_t room;
    bool flushFails;
    std::string taken;
};

// Returns the code of a QVPSException thrown by call, or 0 when call returns normally.
int32_t FailureCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const QVPSException& e) {
        return e.getCode();
    }
    return 0;
}

// Whatever the writer holds when the stream fails, the caller hears of it:
// from the operation that passes bytes on, or at the latest from Flush.
TEST(OutputStreamTest, UTF8WriterReportsTheFailureOfItsStream) {
    // 40000 copies of é make 80000 UTF-8 bytes, enough that the writer must pass bytes on during
    // the call itself.
    const std::u16string longText(40000, u'\u00E9');  // more than the writer holds
    const std::string largeBytes(20000, 'r');          // passed straight through
    struct Case {
        const char* what;
        bool flushFails;
        std::function<void(QVPS_UTF8OutputWriter&)> write;
        int32_t fromWrite;  // expected code from the write itself (0: none)
        int32_t fromFlush;
    };
    // Short text and a dangling surrogate stay inside the writer, so the write succeeds and the
    // stream's error (code 9) only appears at Flush. The surrogate flushes as EF BF BD, three
    // bytes against a room of 2.
    const Case cases[] = {
        {"short text", false, [](QVPS_UTF8OutputWriter& w) { w.PutChars("abc", 3); }, 0, 9},
        {"dangling high surrogate", false, [](QVPS_UTF8OutputWriter& w) { w.PutUnicodeChar(0xD83D); }, 0, 9},
        {"long text", false,
         [&](QVPS_UTF8OutputWriter& w) { w.PutUnicodeChars(longText.data(), uint32_t(longText.size())); }, 9, 9},
        {"large raw bytes", false,
         [&](QVPS_UTF8OutputWriter& w) { w.PutBytes(largeBytes.data(), uint32_t(largeBytes.size())); }, 9, 9},
        {"stream flush", true, [](QVPS_UTF8OutputWriter& w) { w.PutByte('x'); }, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A room of 2 is too small for every case except the flush case. That case gets 100, so
        // 'x' fits and only the stream's own Flush fails, with code 10.
        FailingStream stream(c.flushFails ? 100 : 2, c.flushFails);
        QVPS_UTF8OutputWriter w(&stream, false);
        EXPECT_EQ(c.fromWrite, FailureCode([&] { c.write(w); }));
        // When the write has already thrown, Flush is not checked, so fromFlush is unused for
        // those cases.
        if (c.fromWrite == 0) {
            EXPECT_EQ(c.fromFlush, FailureCode([&] { w.Flush(); }));
        }
    }  // the destructors swallow what is left
}

// Passing true makes the writer own the stream and delete it when the writer is deleted.
TEST(OutputStreamTest, WriterOwningItsStreamDeletesIt) {
    // Leak checkers see the difference; here it must simply not crash.
    QVPS_UTF8OutputWriter* w = new QVPS_UTF8OutputWriter(new QVPS_StringOutputStream(4, 4), true);
    w->PutChars("abc", 3);
    delete w;
}

}  // namespace
