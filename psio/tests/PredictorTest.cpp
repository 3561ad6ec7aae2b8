/*
 * Tests QVPS_DataPredictor: PNG predictors 10 to 15, TIFF predictor 2, its parameter checks, and
 * the Flate filters applying a predictor around compression. Apply copies the input into a scratch
 * buffer, runs Encode or Decode on it in place and returns buffer.used bytes; for PNG encoding,
 * this count includes one filter byte per row. A predictor keeps its row state between calls, so
 * feeding it pieces tests that rows continue across calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "psio/QVPS_DataPredictor.h"
#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSException.h"
#include "psio/tests/TestUtil.h"

namespace {

QVPS_PredictorParams Params(int predictor, int columns, int colors, int bits) {
    QVPS_PredictorParams p;
    p.Predictor = predictor;
    p.Columns = columns;
    p.Colors = colors;
    p.BitsPerComponent = bits;
    return p;
}

// The result's length comes from buffer.used after the call, not from the input length.
std::string Apply(QVPS_DataPredictor& predictor, const std::string& in, bool encode) {
    QVPSScratchBuffer buffer(uint32_t(in.size()));
    std::memcpy(buffer.data, in.data(), in.size());
    buffer.used = uint32_t(in.size());
    if (encode) {
        predictor.Encode(buffer);
    } else {
        predictor.Decode(buffer);
    }
    return std::string(reinterpret_cast<const char*>(buffer.data), buffer.used);
}

std::string Encoded(const QVPS_PredictorParams& p, const std::string& in) {
    QVPS_DataPredictor predictor(p);
    return Apply(predictor, in, true);
}

std::string Decoded(const QVPS_PredictorParams& p, const std::string& in) {
    QVPS_DataPredictor predictor(p);
    return Apply(predictor, in, false);
}

// With 3 columns, 1 colour and 8 bits, Up (12) puts filter byte 2 before each row. The first row
// compares against zeros and stays 1 2 3; the second gives 1−1, 3−2, 5−3 = 0 1 2.
TEST(PredictorTest, PngFixedFilters) {
    std::string rows = Bytes({1, 2, 3, 1, 3, 5});
    std::string up = Bytes({2, 1, 2, 3, 2, 0, 1, 2});
    EXPECT_EQ(Hex(up), Hex(Encoded(Params(12, 3, 1, 8), rows)));
    EXPECT_EQ(Hex(rows), Hex(Decoded(Params(12, 3, 1, 8), up)));
    // Sub (11) with 3 colours compares each byte with the same colour one pixel back: 0x15−0x10 =
    // 5, and likewise for 0x25 and 0x35, while the first pixel stays as it is.
    EXPECT_EQ("01 10 20 30 05 05 05", Hex(Encoded(Params(11, 2, 3, 8), Bytes({0x10, 0x20, 0x30, 0x15, 0x25, 0x35}))));
    EXPECT_EQ("00 01 02 03", Hex(Encoded(Params(10, 3, 1, 8), Bytes({1, 2, 3}))));
    // Rows continue across calls; a call that begins mid-row has no filter byte.
    QVPS_DataPredictor split(Params(12, 3, 1, 8));
    EXPECT_EQ("02 01 02", Hex(Apply(split, Bytes({1, 2}), true)));
    // The second call starts with 3, which finishes the first row without a filter byte. It then
    // opens a new row: 02, then 1−1, 3−2, 5−3.
    EXPECT_EQ("03 02 00 01 02", Hex(Apply(split, Bytes({3, 1, 3, 5}), true)));
}

TEST(PredictorTest, PngDecodingUndoesEveryFilter) {
    std::string image;
    // 60 bytes: 5 rows of 4 columns × 3 colours.
    for (int i = 0; i < 5 * 12; ++i) image.push_back(char((i * 37) ^ (i >> 2)));
    for (int predictor = 10; predictor <= 15; ++predictor) {
        std::string encoded = Encoded(Params(predictor, 4, 3, 8), image);
        // Five rows add five filter bytes.
        EXPECT_EQ(image.size() + 5, encoded.size()) << predictor;
        // Any PNG predictor decodes any filter byte.
        EXPECT_EQ(Hex(image), Hex(Decoded(Params(10, 4, 3, 8), encoded))) << predictor;
        // Decoding in 5-byte chunks cuts the 13-byte encoded rows at changing points, including
        // right after the filter byte.
        QVPS_DataPredictor piecewise(Params(13, 4, 3, 8));
        std::string out;
        for (size_t at = 0; at < encoded.size(); at += 5) out += Apply(piecewise, encoded.substr(at, 5), false);
        EXPECT_EQ(Hex(image), Hex(out)) << predictor;
    }
}

TEST(PredictorTest, PngFailures) {
    // Filter byte 5 is outside the PNG filter types 0 to 4 and throws code 1.
    try {
        Decoded(Params(12, 3, 1, 8), Bytes({5, 1, 2, 3}));
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(1, e.getCode());
        EXPECT_EQ(u"predictor: bad first byte in line", e.getMessage());
        EXPECT_EQ(std::u16string(u"QVPS_Predictor::Get_ctopf"), e.GetWhere());
    }
    // Decoding leaves another filter in place; encoding then refuses.
    QVPS_DataPredictor p(Params(11, 1, 1, 8));
    // Decoding a row with filter byte 3 switches this predictor to that filter, and encoding
    // afterwards rejects it.
    Apply(p, Bytes({3, 9}), false);
    try {
        Apply(p, Bytes({1}), true);
        FAIL();
    } catch (const QVPSException& e) {
        EXPECT_EQ(u"predictor: bad ctopf", e.getMessage());
        EXPECT_EQ(std::u16string(u"QVPS_PNG11_Predictor::Get_ctopf"), e.GetWhere());
    }
    // Zero columns and zero colours are both rejected when the predictor is built.
    EXPECT_THROW(QVPS_DataPredictor(Params(12, 0, 1, 8)), QVPSException);
    EXPECT_THROW(QVPS_DataPredictor(Params(15, 4, 0, 8)), QVPSException);
}

TEST(PredictorTest, Png15ChoosesPaethOnATie) {
    // All-zero data gives zeros under every filter, and the tie goes to Paeth (4).
    EXPECT_EQ("04 00 00 00 00", Hex(Encoded(Params(15, 4, 1, 8), Bytes({0, 0, 0, 0}))));
    // Alternating values: two bins as they stand, three after a difference
    // with the left byte; on a first row Up equals None and takes the tie.
    std::string alternating;
    for (int i = 0; i < 64; ++i) alternating.push_back(char(i % 2 ? 200 : 0));
    // Only the first byte, the chosen filter type, is compared.
    EXPECT_EQ("02", Hex(Encoded(Params(15, 64, 1, 8), alternating)).substr(0, 2));
    // On a first row Sub and Paeth agree, so Paeth takes a rising ramp.
    std::string ramp;
    for (int i = 0; i < 64; ++i) ramp.push_back(char(i * 3));
    EXPECT_EQ("04", Hex(Encoded(Params(15, 64, 1, 8), ramp)).substr(0, 2));
}

TEST(PredictorTest, Tiff) {
    // TIFF differences along the row: 1, 3−1, 6−3, 10−6 = 1 2 3 4.
    EXPECT_EQ("01 02 03 04", Hex(Encoded(Params(2, 4, 1, 8), Bytes({1, 3, 6, 10}))));
    EXPECT_EQ("01 03 06 0A", Hex(Decoded(Params(2, 4, 1, 8), Bytes({1, 2, 3, 4}))));
    // At 1 bit, 0xFF is eight 1 samples. Each differs from the one before by 0, so only the first
    // bit stays set: 0x80.
    EXPECT_EQ("80", Hex(Encoded(Params(2, 8, 1, 1), Bytes({0xFF}))));
    EXPECT_EQ("FF", Hex(Decoded(Params(2, 8, 1, 1), Bytes({0x80}))));
    // Two colours: each sample against the same colour of the pixel before.
    EXPECT_EQ("10 20 01 02 01 02", Hex(Encoded(Params(2, 3, 2, 8), Bytes({0x10, 0x20, 0x11, 0x22, 0x12, 0x24}))));
    // 16 bits, big-endian samples; the state restarts at every row.
    EXPECT_EQ("01 00 00 01 01 00 00 01", Hex(Encoded(Params(2, 2, 1, 16), Bytes({1, 0, 1, 1, 1, 0, 1, 1}))));
    // 4 bits, two samples per byte.
    EXPECT_EQ("31 FE", Hex(Encoded(Params(2, 4, 1, 4), Bytes({0x34, 0x31}))));
    // 96 bytes at 8 columns × 3 colours: 4 rows at 8 bits, 2 rows at 16 bits, 32 rows at 1 bit.
    std::string data;
    for (int i = 0; i < 96; ++i) data.push_back(char(i * 29 + 7));
    for (int bits : {1, 2, 4, 8, 16}) {
        QVPS_PredictorParams p = Params(2, 8, 3, bits);
        EXPECT_EQ(Hex(data), Hex(Decoded(p, Encoded(p, data)))) << bits;
    }
}

// When several parameters are wrong, the first failing check decides the message. Params(2, 0, 5,
// 3) has bad columns, samples and bits, yet reports the columns.
TEST(PredictorTest, TiffParameterChecksInOrder) {
    struct Case {
        QVPS_PredictorParams params;
        const char16_t* text;
    };
    const Case cases[] = {
        {Params(2, 0, 5, 3), u"predictor: invalid number of columns (0)"},
        {Params(2, 4, 0, 8), u"predictor: invalid number of samples"},
        {Params(2, 4, 5, 16), u"predictor: invalid number of samples"},
        {Params(2, 4, 1, 3), u"predictor: invalid bits per sample"},
        {Params(2, 0x7FFFFFFF, 4, 16), u"predictor: image width too large"},
    };
    for (const Case& c : cases) {
        try {
            QVPS_DataPredictor p(c.params);
            ADD_FAILURE() << "accepted";
        } catch (const QVPSException& e) {
            EXPECT_EQ(1, e.getCode());
            EXPECT_EQ(std::u16string(c.text), e.getMessage());
            EXPECT_EQ(std::u16string(u"QVPS_DataPredictor::QVPS_DataPredictor"), e.GetWhere());
        }
    }
    // Five colours are rejected at 16 bits but accepted at 8, so the sample limit depends on bits
    // per component.
    QVPS_DataPredictor eightBit(Params(2, 4, 5, 8));  // more than 4 colours at 8 bits is fine
}

TEST(PredictorTest, OtherValuesChangeNothing) {
    // Values other than 2 and 10 to 15 give a predictor that reports IsNone and passes the data
    // through unchanged, even with zero columns, colours and bits.
    for (int predictor : {0, 1, 3, 9, 16, -1}) {
        QVPS_DataPredictor p(Params(predictor, 0, 0, 0));
        EXPECT_TRUE(p.IsNone());
        EXPECT_EQ("01 02 03", Hex(Apply(p, Bytes({1, 2, 3}), true)));
        EXPECT_EQ("01 02 03", Hex(Apply(p, Bytes({1, 2, 3}), false)));
    }
    EXPECT_FALSE(QVPS_DataPredictor(Params(2, 1, 1, 8)).IsNone());
}

TEST(PredictorTest, FlateFiltersApplyPredictors) {
    std::string image;
    // 10000 bytes at 100 columns make 100 rows.
    for (int i = 0; i < 10000; ++i) image.push_back(char(i % 251));
    for (int predictor : {2, 12, 15}) {
        QVPS_PredictorParams p = Params(predictor, 100, 1, 8);
        QVPS_StringOutputStream out(16, 8192);
        {
            QVPS_Flate_EncodeFilter filter(&out, 5, false, p);
            filter.Write(image.data(), uint32_t(image.size()));
            filter.Finish();
        }
        std::string compressed = out.Str();
        QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
        QVPS_Flate_DecodeFilter filter(&source, false, 333, p);
        QVPS_StringOutputStream back(16, 8192);
        // The round trip must undo both compression and prediction for each predictor type.
        filter.CopyAll(back);
        EXPECT_EQ(Hex(image), Hex(back.Str())) << predictor;
    }
}

}  // namespace
