/*
 * Tests the zlib filters: QVPS_Flate_EncodeFilter compresses what is written to it into a target
 * stream, and QVPS_Flate_DecodeFilter reads a source stream and yields the inflated bytes. Results
 * are checked against zlib's own uncompress and against the decoder, with varied write sizes, read
 * buffers and failures. Finish ends the zlib stream, and a filter destroyed without it ends the
 * stream itself.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <memory>
#include <string>

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSException.h"
#include "psio/tests/TestUtil.h"

namespace {

// Builds n bytes of markup-like text with numbers from a linear congruential generator, so the
// data compresses well but not trivially. The fixed seed makes every call return the same text.
std::string SampleBody(size_t n) {
    std::string body;
    uint32_t x = 12345;
    while (body.size() < n) {
        x = x * 1103515245u + 12345u;
        body += "<element attr=\"" + std::to_string(x % 1000) + "\">text</element>\r\n";
    }
    body.resize(n);
    return body;
}

// Decodes all of compressed through a decode filter whose read buffer holds bufferSize bytes. A
// small size forces many refills.
std::string Inflate(const std::string& compressed, uint32_t bufferSize = 8192) {
    QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
    QVPS_Flate_DecodeFilter filter(&source, false, bufferSize);
    QVPS_StringOutputStream out(1024, 8192);
    filter.CopyAll(out);
    return out.Str();
}

// zlib's uncompress needs the output size up front and reports the real length back through
// length, which then trims the result.
std::string ZlibUncompress(const std::string& compressed, size_t size) {
    std::string out(size, '\0');
    uLongf length = size;
    EXPECT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(&out[0]), &length,
                               reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()));
    out.resize(length);
    return out;
}

// Destroying an unused filter still writes a complete zlib stream for empty input, the same bytes
// Finish writes.
TEST(FlateTest, EmptyStreamIsStillComplete) {
    QVPS_StringOutputStream out(16, 16);
    { QVPS_Flate_EncodeFilter filter(&out, 5, false); }
    EXPECT_EQ("78 5E 03 00 00 00 00 01", Hex(out.Str()));
    QVPS_StringOutputStream finished(16, 16);
    QVPS_Flate_EncodeFilter filter(&finished, 5, false);
    filter.Finish();
    filter.Finish();  // a finished stream stays finished
    EXPECT_EQ("78 5E 03 00 00 00 00 01", Hex(finished.Str()));
}

TEST(FlateTest, RoundTripOfSmallAndLargeWrites) {
    std::string body = SampleBody(300000);
    QVPS_StringOutputStream out(65536, 8192);
    QVPS_Flate_EncodeFilter filter(&out, 5, false);
    size_t at = 0;
    // Writes of 1 to 70000 bytes, 79203 in all, mix small and large calls. PutByte then feeds
    // single bytes up to offset 160000, and the last 140000 go in one Write.
    for (size_t step : {1, 7, 100, 2047, 2048, 5000, 70000}) {
        filter.Write(body.data() + at, uint32_t(step));
        at += step;
    }
    for (; at < body.size() && at < 160000; ++at) filter.PutByte(uint8_t(body[at]));
    filter.Write(body.data() + at, uint32_t(body.size() - at));
    filter.Finish();
    std::string compressed = out.Str();
    // The body is repetitive, so the compressed form must be under a quarter of 300000, that is
    // 75000 bytes.
    EXPECT_LT(compressed.size(), body.size() / 4);
    EXPECT_EQ(body, ZlibUncompress(compressed, body.size()));
    EXPECT_EQ(body, Inflate(compressed));
    // A 7-byte read buffer must yield the same body as the default 8192.
    EXPECT_EQ(body, Inflate(compressed, 7));
}

// Flush ends the zlib stream after "first", and the next Write starts a second stream that Finish
// ends. The decoder stops at the end of the first stream.
TEST(FlateTest, FlushEndsOneStreamAndTheDecoderReadsOnlyIt) {
    QVPS_StringOutputStream out(16, 16);
    {
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        filter.Write("first", 5);
        filter.Flush();
        filter.Write("second", 6);
        filter.Finish();
    }
    std::string both = out.Str();
    EXPECT_EQ("first", Inflate(both));
    QVPS_StringInputStream source(both.data(), uint32_t(both.size()), false);
    {
        // This filter is destroyed before the second one is built on the same source.
        QVPS_Flate_DecodeFilter first(&source, false, 64);
        QVPS_StringOutputStream sink(16, 16);
        first.CopyAll(sink);
    }
    // The bytes after the first stream stay in the source: a second filter
    // reads the second stream.
    QVPS_Flate_DecodeFilter second(&source, false, 64);
    QVPS_StringOutputStream sink(16, 16);
    second.CopyAll(sink);
    EXPECT_EQ("second", sink.Str());
}

// Returns the code of the QVPSException that Inflate throws, which must come from FillBuffer, or
// -1 when decoding succeeds.
int DecodeFailure(const std::string& compressed) {
    try {
        Inflate(compressed);
    } catch (const QVPSException& e) {
        EXPECT_EQ(std::u16string(u"QVPS_Flate_DecodeFilter::FillBuffer"), e.GetWhere());
        return e.getCode();
    }
    return -1;
}

// Each of these inputs fails with code 2: empty input, text that is not zlib data, a stream
// missing its last 10 bytes, and one with two bytes flipped at its middle.
TEST(FlateTest, BadCompressedDataFailsWithCode2) {
    std::string body = SampleBody(50000);
    QVPS_StringOutputStream out(16, 8192);
    {
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        filter.Write(body.data(), uint32_t(body.size()));
    }
    std::string good = out.Str();
    std::string corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;
    corrupt[good.size() / 2 + 1] ^= 0x55;
    EXPECT_EQ(2, DecodeFailure(""));
    EXPECT_EQ(2, DecodeFailure("not zlib data at all"));
    EXPECT_EQ(2, DecodeFailure(good.substr(0, good.size() - 10)));
    EXPECT_EQ(2, DecodeFailure(corrupt));
}

// The decoded size is unknown before reading, so Size returns 0 with known cleared, and the filter
// cannot seek. A clone made after 1000 bytes were read starts from the beginning, while the
// original goes on from byte 1000.
TEST(FlateTest, DecodeFilterSizeAndClone) {
    std::string body = SampleBody(20000);
    QVPS_StringOutputStream out(16, 8192);
    {
        QVPS_Flate_EncodeFilter filter(&out, 9, false);
        filter.Write(body.data(), uint32_t(body.size()));
    }
    std::string compressed = out.Str();
    QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
    QVPS_Flate_DecodeFilter filter(&source, false, 512);
    bool known = true;
    EXPECT_EQ(0u, filter.Size(known));
    EXPECT_FALSE(known);
    EXPECT_FALSE(filter.CanSeek());
    char part[1000];
    ASSERT_EQ(1000u, filter.Read(part, 1000));
    std::unique_ptr<QVPS_InputStream> clone(filter.Clone());
    QVPS_StringOutputStream all(16, 8192);
    clone->CopyAll(all);
    EXPECT_EQ(body, all.Str());
    QVPS_StringOutputStream rest(16, 8192);
    filter.CopyAll(rest);
    EXPECT_EQ(body.substr(1000), rest.Str());
}

// With the owning flags set, the filters delete the target and source they were given. The 8 bytes
// are the empty stream shown above, so the first Read returns 0.
TEST(FlateTest, OwnedStreamsAreDeleted) {
    auto* target = new QVPS_StringOutputStream(16, 16);
    { QVPS_Flate_EncodeFilter filter(target, 5, true); }
    std::string empty = Bytes({0x78, 0x5E, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    QVPS_Flate_DecodeFilter filter(new QVPS_StringInputStream(empty.data(), 8, true), true, 16);
    char c;
    EXPECT_EQ(0u, filter.Read(&c, 1));
}

// A target that accepts no bytes makes Finish throw, and deleting the filter after that must stay
// quiet.
TEST(FlateTest, TargetFailuresReachFinishNotTheDestructor) {
    FailingOutputStream target(0);
    auto* filter = new QVPS_Flate_EncodeFilter(&target, 5, false);
    filter->Write("abc", 3);
    EXPECT_THROW(filter->Finish(), QVPSException);
    delete filter;  // must not throw or terminate

    // With level 42, the error surfaces from the 5000-byte Write rather than from the constructor,
    // with code 0 and WriteBlock_ as its origin.
    auto* bad = new QVPS_Flate_EncodeFilter(&target, 42, false);  // refused level
    try {
        bad->Write(std::string(5000, 'x').data(), 5000);
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(0, e.getCode());
        EXPECT_EQ(u"flate encode", e.getMessage());
        EXPECT_EQ(std::u16string(u"QVPS_Flate_EncodeFilter::WriteBlock_"), e.GetWhere());
    }
    delete bad;
}

// 5000 signed longs and Unicode strings go through a writer over the encoder and come back through
// a reader over the decoder. Available is 0 afterwards, so nothing follows the last value.
TEST(FlateTest, BinaryValuesThroughBothFilters) {
    QVPS_StringOutputStream out(16, 8192);
    {
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        QVPSBinDataWriter w(filter);
        for (int i = 0; i < 5000; ++i) {
            w.PutSignedLong(i * 37);
            w.PutUnicodeString(u"value " + std::u16string(i % 50, u'\u00E9'));
        }
        filter.Finish();
    }
    std::string compressed = out.Str();
    QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
    QVPS_Flate_DecodeFilter filter(&source, false, 8192);
    QVPSBinDataReader r(filter);
    for (int i = 0; i < 5000; ++i) {
        int32_t v;
        std::u16string s;
        r.GetSignedLong(v);
        r.GetUnicodeString(s);
        ASSERT_EQ(i * 37, v);
        ASSERT_EQ(u"value " + std::u16string(i % 50, u'\u00E9'), s);
    }
    EXPECT_EQ(0u, r.Available());
}

}  // namespace
