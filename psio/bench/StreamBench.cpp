// Speed of the typed value writer and reader and of the Flate filters, each
// beside its baseline (bare zlib, memcpy), with the ratios printed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPSBinDataWriter.h"
#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_UTF8OutputWriter.h"
#include "psutil/QVPSKeyMgr.h"

namespace {

// One MiB of input for the compression and UTF-8 benchmarks.
const size_t kBody = 1 << 20;

// Document-like text: repetitive markup with varying numbers.
const std::string& Body() {
    // Built once on first use, so setup stays out of the timed loops.
    static const std::string body = [] {
        std::string b;
        uint32_t x = 1;
        while (b.size() < kBody) {
            // A fixed linear congruential sequence gives the same text on every run, so results
            // can be compared.
            x = x * 1103515245u + 12345u;
            b += "<vexar:ParamValue_Integer vexar:value=\"" + std::to_string(x % 100000) + "\" name=\"p" +
                 std::to_string(x % 97) + "\"/>\r\n";
        }
        // Trims the last record so the body is exactly kBody bytes.
        b.resize(kBody);
        return b;
    }();
    return body;
}

const std::string& Compressed() {
    // The filter's compressed form of Body, the common input of both inflate benchmarks.
    static const std::string compressed = [] {
        QVPS_StringOutputStream out(65536, 8192);
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        filter.Write(Body().data(), uint32_t(Body().size()));
        filter.Finish();
        return out.Str();
    }();
    return compressed;
}

// Each round writes five values; the four attribute names are cycled by i & 3.
void WriteValues(QVPSBinDataWriter& w, int rounds) {
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    // The atoms are looked up once, outside the rounds.
    QVPSAtomRef names[4] = {mgr.FromString(std::string("value")), mgr.FromString(std::string("name")),
                            mgr.FromString(std::string("unit")), mgr.FromString(std::string("id"))};
    const std::u16string text = u"Parameter description text";
    for (int i = 0; i < rounds; ++i) {
        w.PutAtom(names[i & 3]);
        w.PutSignedLong(i * 7919);
        w.PutDouble(i * 0.25);
        w.PutBoolean(i & 1);
        w.PutUnicodeString(text);
    }
}

// Shared by the writer and the reader, so the reader takes exactly what Values holds.
const int kRounds = 20000;

// Its size is also the byte count reported by BM_WriteTypedValues and the length copied by
// BM_Memcpy.
const std::string& Values() {
    static const std::string values = [] {
        QVPS_StringOutputStream out(65536, 8192);
        QVPSBinDataWriter w(out);
        WriteValues(w, kRounds);
        return out.Str();
    }();
    return values;
}

void BM_ZlibDeflate(benchmark::State& state) {
    const std::string& body = Body();
    // compressBound leaves room for the whole output, so one deflate call with Z_FINISH completes.
    std::vector<uint8_t> out(compressBound(body.size()));
    for (auto _ : state) {
        // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its default
        // allocator.
        z_stream z{};
        deflateInit(&z, 5);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
        z.avail_in = uInt(body.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(z.total_out);
        deflateEnd(&z);
    }
    // Counts input bytes, matching the filter benchmark, so their throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

// The writer hands the filter small pieces, as the binary writer does.
void BM_FlateEncodeFilter(benchmark::State& state) {
    const std::string& body = Body();
    // The write size comes from Arg: 1 << 20 (one write), 64 or 8 bytes.
    const size_t piece = size_t(state.range(0));
    for (auto _ : state) {
        QVPS_StringOutputStream out(65536, 8192);
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        for (size_t at = 0; at < body.size(); at += piece) {
            // The last piece may be shorter than the others.
            size_t n = body.size() - at < piece ? body.size() - at : piece;
            filter.Write(body.data() + at, uint32_t(n));
        }
        filter.Finish();
        benchmark::DoNotOptimize(out.Used());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ZlibInflate(benchmark::State& state) {
    const std::string& compressed = Compressed();
    // Body inflates to exactly kBody bytes, so this buffer takes it in one call.
    std::vector<uint8_t> out(kBody);
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        z.avail_in = uInt(compressed.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        inflate(&z, Z_FINISH);
        benchmark::DoNotOptimize(z.total_out);
        inflateEnd(&z);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBody));
}

void BM_FlateDecodeFilter(benchmark::State& state) {
    const std::string& compressed = Compressed();
    for (auto _ : state) {
        QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
        QVPS_Flate_DecodeFilter filter(&source, false, 8192);
        // Starting at kBody bytes means the output never has to grow while it is timed.
        QVPS_StringOutputStream out(kBody, 8192);
        filter.CopyAll(out);
        benchmark::DoNotOptimize(out.Used());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBody));
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& values = Values();
    std::vector<char> out(values.size());
    for (auto _ : state) {
        std::memcpy(out.data(), values.data(), values.size());
        // Keeps the copy from being optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void BM_WriteTypedValues(benchmark::State& state) {
    for (auto _ : state) {
        QVPS_StringOutputStream out(65536, 8192);
        QVPSBinDataWriter w(out);
        WriteValues(w, kRounds);
        benchmark::DoNotOptimize(out.Used());
    }
    // Each iteration writes the same rounds as Values, so its size is the count for every pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Values().size()));
}

void BM_ReadTypedValues(benchmark::State& state) {
    const std::string& values = Values();
    QVPSAtomMgr& mgr = QVPSKeyMgr::Instance();
    for (auto _ : state) {
        QVPS_StringInputStream s(values.data(), uint32_t(values.size()), false);
        QVPSBinDataReader r(s);
        // Declared outside the rounds so the same variables, including the string's storage, are
        // reused.
        QVPSAtomRef atom;
        int32_t i;
        double d;
        bool b;
        std::u16string text;
        // Reads follow the order used by WriteValues.
        for (int k = 0; k < kRounds; ++k) {
            r.GetAtom(atom, mgr);
            r.GetSignedLong(i);
            r.GetDouble(d);
            r.GetBoolean(b);
            r.GetUnicodeString(text);
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

// Long values: the reader's bulk path (window copies) against memcpy.
const std::string& LongValues() {
    static const std::string values = [] {
        // 256 strings of 4096 bytes are 1 MiB, so 2 MiB holds them and their headers without
        // growth.
        QVPS_StringOutputStream out(1 << 21, 8192);
        QVPSBinDataWriter w(out);
        const std::string bytes(4096, 'b');
        for (int i = 0; i < 256; ++i) w.PutBinaryString(bytes);
        return out.Str();
    }();
    return values;
}

void BM_MemcpyLong(benchmark::State& state) {
    const std::string& values = LongValues();
    std::vector<char> out(values.size());
    for (auto _ : state) {
        std::memcpy(out.data(), values.data(), values.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

void BM_ReadLongValues(benchmark::State& state) {
    const std::string& values = LongValues();
    // Kept across iterations so its storage is reused.
    std::string bytes;
    for (auto _ : state) {
        QVPS_StringInputStream s(values.data(), uint32_t(values.size()), false);
        QVPSBinDataReader r(s);
        for (int k = 0; k < 256; ++k) r.GetBinaryString(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}

// The document text as UTF-16, written in pieces of the size of names and
// attribute values, as the XML writer does.
const std::u16string& WideBody() {
    // Body is ASCII only, so each byte becomes one UTF-16 unit.
    static const std::u16string wide(Body().begin(), Body().end());
    return wide;
}
// Units per write in the UTF-8 benchmark.
const uint32_t kPiece = 24;

void BM_UTF8Writer(benchmark::State& state) {
    const std::u16string& text = WideBody();
    for (auto _ : state) {
        QVPS_StringOutputStream out(65536, 8192);
        QVPS_UTF8OutputWriter w(&out, false);
        // The last piece may be shorter than kPiece.
        for (size_t i = 0; i < text.size(); i += kPiece)
            w.PutUnicodeChars(text.data() + i, uint32_t(std::min<size_t>(kPiece, text.size() - i)));
        w.Flush();
        benchmark::DoNotOptimize(out.Used());
    }
    // Counts UTF-16 units, as BM_UTF8ByteWise does, so the ratio compares equal work.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The same text without a writer buffer: each unit encoded straight into
// the stream, one PutByte per byte.
void BM_UTF8ByteWise(benchmark::State& state) {
    const std::u16string& text = WideBody();
    for (auto _ : state) {
        QVPS_StringOutputStream out(65536, 8192);
        QVPS_OutputStream& stream = out;
        for (char16_t u : text) {
            // U+0000 falls to the two-byte branch and becomes C0 80, as the writer writes it.
            if (u != 0 && u < 0x80) {
                stream.PutByte(uint8_t(u));
            } else if (u < 0x800) {
                stream.PutByte(uint8_t(0xC0 | (u >> 6)));
                stream.PutByte(uint8_t(0x80 | (u & 0x3F)));
            } else {
                stream.PutByte(uint8_t(0xE0 | (u >> 12)));
                stream.PutByte(uint8_t(0x80 | ((u >> 6) & 0x3F)));
                stream.PutByte(uint8_t(0x80 | (u & 0x3F)));
            }
        }
        benchmark::DoNotOptimize(out.Used());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Repetitions give the reporter several runs to take the best from.
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FlateEncodeFilter)->Arg(1 << 20)->Arg(64)->Arg(8)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_FlateDecodeFilter)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteTypedValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadTypedValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyLong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLongValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UTF8Writer)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_UTF8ByteWise)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// Keeps each benchmark's best time per iteration so the ratios can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Only per-iteration runs count; aggregate rows such as means are skipped.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // The best repetition: the machine may be busy with other work.
                double t = run.real_accumulated_time / double(run.iterations);
                std::string name = run.run_name.function_name;
                // Adds the argument, giving keys such as "BM_FlateEncodeFilter/64", the form main
                // looks up.
                if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
                auto it = times.find(name);
                // Keeps the smallest time per name across repetitions.
                if (it == times.end() || t < it->second) times[name] = t;
            }
        }
        // The console output is still printed as usual.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;  // seconds per iteration
};

void PrintRatio(const RatioReporter& r, const char* what, const char* a, const char* b, const char* goal) {
    auto ia = r.times.find(a);
    auto ib = r.times.find(b);
    // A benchmark that did not run, for example one left out by a filter, prints no line, and a
    // zero divisor is never used.
    if (ia == r.times.end() || ib == r.times.end() || ib->second <= 0) return;
    // The ratio is a's time over b's, so above 1 means a is slower.
    std::printf("%-48s %7.2f  (goal %s)\n", what, ia->second / ib->second, goal);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter collects times while it prints, so the ratios below come from this same run.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (same run):\n");
    // 1048576 is 1 << 20, the single-write argument.
    PrintRatio(reporter, "encode filter, one 1 MB write / zlib deflate", "BM_FlateEncodeFilter/1048576",
               "BM_ZlibDeflate", "<= 1.10");
    PrintRatio(reporter, "encode filter, 64-byte writes / zlib deflate", "BM_FlateEncodeFilter/64",
               "BM_ZlibDeflate", "<= 1.10");
    PrintRatio(reporter, "encode filter, 8-byte writes / zlib deflate", "BM_FlateEncodeFilter/8", "BM_ZlibDeflate",
               "informative");
    PrintRatio(reporter, "decode filter / zlib inflate", "BM_FlateDecodeFilter", "BM_ZlibInflate", "informative");
    PrintRatio(reporter, "read typed values / memcpy of the same bytes", "BM_ReadTypedValues", "BM_Memcpy",
               "memory-copy order");
    PrintRatio(reporter, "read 4 KB byte strings / memcpy of the same bytes", "BM_ReadLongValues", "BM_MemcpyLong",
               "memory-copy order");
    PrintRatio(reporter, "write typed values / memcpy of the same bytes", "BM_WriteTypedValues", "BM_Memcpy",
               "informative");
    PrintRatio(reporter, "UTF-8 writer with its buffer / byte-wise stream", "BM_UTF8Writer", "BM_UTF8ByteWise",
               "below 1 keeps the buffer");
    benchmark::Shutdown();
    return 0;
}
