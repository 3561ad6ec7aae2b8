/*
 * Tests that when a binary reader or writer fails, a trace entry with the expected level and text
 * reaches the tracer registered as "system". CollectingTracer records each log call. SystemTracer
 * registers one such tracer once for the whole program and returns it. LastTraceOf clears the
 * entries, runs a call that must fail, catches QVS::Exception or int, and returns the last entry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSKeyMgr.h"
#include "psutil/QVPSUTF8.h"
#include "util/Exceptions.h"
#include "util/Tracer.h"
#include "psio/tests/TestUtil.h"

namespace {

struct Entry {
    int32_t level;
    std::string text;
};

class CollectingTracer : public QVS::Tracer {
public:
    // Keeps only level and text; the last two arguments are ignored.
    void log(int32_t level, const std::string& text, int32_t, const char*) override {
        entries.push_back({level, text});
    }
    std::vector<Entry> entries;
};

// One "system" tracer for the whole test program, admitting every level.
CollectingTracer& SystemTracer() {
    // The static lambda runs once, on first use. Ownership moves to the registry, so only the raw
    // pointer is kept.
    static CollectingTracer* tracer = [] {
        auto owned = std::make_unique<CollectingTracer>();
        CollectingTracer* raw = owned.get();
        raw->flags = 0xFFFFFFFFu;
        EXPECT_TRUE(QVS::registerTracer("system", std::move(owned)));
        return raw;
    }();
    return *tracer;
}

// Returns level 0 with "(no trace)" when nothing was logged, so a missing trace shows up as a text
// mismatch.
Entry LastTraceOf(const std::function<void()>& failing) {
    CollectingTracer& tracer = SystemTracer();
    tracer.entries.clear();
    try {
        failing();
        ADD_FAILURE() << "did not fail";
    } catch (const QVS::Exception&) {
    } catch (int) {
    }
    if (tracer.entries.empty()) return {0, "(no trace)"};
    return tracer.entries.back();
}

void ReadWith(const std::string& bytes, const std::function<void(QVPSBinDataReader&)>& read) {
    QVPS_StringInputStream s(bytes.data(), uint32_t(bytes.size()), false);
    QVPSBinDataReader r(s);
    read(r);
}

TEST(TraceTest, FailuresAreOfferedToTheSystemTracerFirst) {
    struct Case {
        std::string bytes;
        std::function<void(QVPSBinDataReader&)> read;
        int32_t level;
        const char* text;
    };
    // Type and range faults log at level 2; running out of data logs at level 8. A failed read
    // reports the method that checks, for example ReadBytes for ReadULong.
    const Case cases[] = {
        {Bytes({0x23, 1}), [](QVPSBinDataReader& r) { bool b; r.GetBoolean(b); }, 2,
         "QVPSBinDataReader::GetBoolean; TypeCheck"},
        {Bytes({0x10}), [](QVPSBinDataReader& r) { std::u16string s; r.GetUnicodeString(s); }, 2,
         "QVPSBinDataReader::GetUnicodeString; TypeCheck"},
        {Bytes({0x07}), [](QVPSBinDataReader& r) { QVPSAtomRef a; r.GetAtom(a, QVPSKeyMgr::Instance()); }, 2,
         "QVPSBinDataReader::GetAtom; TypeCheck"},
        {Bytes({0x20, 0x01, 0x03}), [](QVPSBinDataReader& r) { double v[2]; r.GetDoubleArray1(v, 2); }, 2,
         "QVPSBinDataReader::GetDoubleArray1; RangeCheckError"},
        {"", [](QVPSBinDataReader& r) { r.ReadUChar(); }, 8, "QVPSBinDataReader::ReadUChar: Unexpected EOF"},
        {"", [](QVPSBinDataReader& r) { r.PeekUChar(); }, 8, "QVPSBinDataReader::PeekUChar: Unexpected EOF"},
        {"ab", [](QVPSBinDataReader& r) { r.ReadULong(); }, 8, "QVPSBinDataReader::ReadBytes; Out of data"},
        {"ab", [](QVPSBinDataReader& r) { r.SkipBytes(3); }, 8, "QVPSBinDataReader::SkipBytes; Out of data"},
        {Bytes({0xB0}), [](QVPSBinDataReader& r) { std::string s; r.GetASCIIString(s); }, 2,
         "QVPSBinDataReader::ReadLength"},
        {Bytes({0x33, 0x03, 0x01, 0x41, 0xE2}), [](QVPSBinDataReader& r) { std::u16string s; r.GetUnicodeString(s); }, 2,
         "QVPSUTF8::FromUTF8; RangeCheck"},
    };
    for (const Case& c : cases) {
        Entry e = LastTraceOf([&] { ReadWith(c.bytes, c.read); });
        EXPECT_EQ(c.text, e.text);
        EXPECT_EQ(c.level, e.level) << c.text;
    }
    // WriteBDLen(3, 1) is refused, so the writer side logs at level 2 as well.
    Entry w = LastTraceOf([] {
        QVPS_StringOutputStream out(4, 4);
        QVPSBinDataWriter writer(out);
        writer.WriteBDLen(3, 1);
    });
    EXPECT_EQ("QVPSBinDataWriter::WriteBDLen; RangeCheckError", w.text);
    EXPECT_EQ(2, w.level);
}

}  // namespace
