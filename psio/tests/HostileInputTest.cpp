/*
 * Feeds damaged and random bytes to QVPSBinDataReader, directly and through the flate decoder,
 * reading them with a random mix of typed calls. ReadEverything swallows only QVS::Exception and
 * int, so any other exception, crash or hang fails the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSKeyMgr.h"
#include "util/Exceptions.h"
#include "psio/tests/TestUtil.h"

namespace {

// A 32-bit xorshift generator: a nonzero seed never reaches zero, and the fixed seeds make every
// run replay the same data.
struct Random {
    uint32_t x;
    uint32_t Next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
};

// Reads until the data fails or ends, with reads chosen by the generator;
// only the documented failures may come out.
void ReadEverything(QVPS_InputStream& stream, Random& rnd) {
    try {
        QVPSBinDataReader r(stream);
        QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
        // At most 64 reads per input bound the time spent on data that keeps yielding values.
        for (int step = 0; step < 64 && r.Available() > 0; ++step) {
            // The remainder of 12 picks one of eleven typed reads or SkipUnknown.
            switch (rnd.Next() % 12) {
                case 0: { bool b; r.GetBoolean(b); break; }
                case 1: { int32_t v; r.GetSignedLong(v); break; }
                case 2: { uint32_t v; r.GetUnsignedLong(v); break; }
                case 3: { double d; r.GetDouble(d); break; }
                case 4: { uint32_t v; std::u16string t; r.GetDateTime(v, t); break; }
                case 5: { std::string s; r.GetASCIIString(s); break; }
                case 6: { std::string s; r.GetBinaryString(s); break; }
                case 7: { std::u16string s; r.GetUnicodeString(s); break; }
                case 8: { QVPSAtomRef a; r.GetAtom(a, mgr); break; }
                case 9: { std::vector<double> v; r.GetDoubleArray2(v); break; }
                case 10: { double v[6]; r.GetDoubleArray1(v, 6); break; }
                default: r.SkipUnknown(); break;
            }
        }
    } catch (const QVS::Exception&) {
    } catch (int) {
    }
}

// A valid stream of typed values, so that mutations reach deep paths.
std::string ValidValues() {
    // Atom names alternate between n0 and n1, so later rounds write references rather than text.
    // The string holds U+1F600, which in UTF-16 is a surrogate pair.
    QVPS_StringOutputStream out(64, 64);
    QVPSBinDataWriter w(out);
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    const double list[] = {1, 0.5, 3e9};
    for (int i = 0; i < 4; ++i) {
        w.PutAtom(mgr.FromString("n" + std::to_string(i % 2)));
        w.PutUnicodeString(u"t\u00E9xt\U0001F600");
        w.PutSignedLong(-300 * i);
        w.PutDoubleArray(list, 3);
        w.PutASCIIString(std::string("abc"));
        w.PutDouble(0.1);
    }
    return out.Str();
}

TEST(HostileInputTest, MutatedAndRandomDataOnlyFailsCleanly) {
    Random rnd{2463534242u};
    const std::string valid = ValidValues();
    for (int round = 0; round < 3000; ++round) {
        std::string data = valid;
        // Every third round reads up to 63 random bytes. The other rounds overwrite one to five
        // bytes of the valid stream, and those that are multiples of 7, such as 7 and 14, also cut
        // it short.
        if (round % 3 == 0) {
            data.resize(rnd.Next() % 64);
            for (char& c : data) c = char(rnd.Next());
        } else {
            for (int k = 0; k < 1 + round % 5; ++k) data[rnd.Next() % data.size()] = char(rnd.Next());
            if (round % 7 == 0) data.resize(rnd.Next() % data.size());
        }
        QVPS_StringInputStream memory(data.data(), uint32_t(data.size()), false);
        ReadEverything(memory, rnd);
        // The same bytes go through again in windows of 1 to 5 bytes, so a value may straddle a
        // window boundary.
        ChunkedInputStream chunked(data, 1 + rnd.Next() % 5);
        ReadEverything(chunked, rnd);
    }
}

TEST(HostileInputTest, CorruptCompressedDataOnlyFailsCleanly) {
    QVPS_StringOutputStream out(64, 1024);
    {
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        std::string valid = ValidValues();
        for (int i = 0; i < 20; ++i) filter.Write(valid.data(), uint32_t(valid.size()));
        filter.Finish();
    }
    const std::string compressed = out.Str();
    Random rnd{88675123u};
    for (int round = 0; round < 300; ++round) {
        std::string data = compressed;
        // Indexes start at 2, so the two-byte zlib header stays intact and the damage reaches the
        // compressed data.
        for (int k = 0; k < 1 + round % 3; ++k) data[2 + rnd.Next() % (data.size() - 2)] = char(rnd.Next());
        QVPS_StringInputStream source(data.data(), uint32_t(data.size()), false);
        // The try also covers building the filter, which gets a random read buffer of 1 to 300
        // bytes.
        try {
            QVPS_Flate_DecodeFilter filter(&source, false, 1 + rnd.Next() % 300);
            ReadEverything(filter, rnd);
        } catch (const QVS::Exception&) {
        }
    }
}

}  // namespace
