// The zlib worker thread against zlib on the calling thread: the same bytes,
// and every failure at the same place, for inputs large enough to span many
// of the worker's chunks (the input is a pattern, repeated cheaply).
//
// A header (missing bytes read as 0) chooses the case, then the rest is the
// pattern:
//   [0]      what runs: 0 inflate the rest as it is, 1 inflate a deflated
//            stream of the expanded pattern after damaging it, 2 deflate the
//            expanded pattern; higher bits are flags
//   [1]      the worker's threshold (0 and small values included)
//   [2..9]   four piece sizes for reads or writes, used in turn
//   [10]     the reader's buffer size, or the deflate level
//   [11..13] where the reader stops early, or where the output fails
//   [14..15] how often the pattern repeats; [16] how each repeat differs
//   [17]     the damage to the stream; [18..20] where; [21] the xor mask
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psutil/QVPSException.h"
#include "util/Initialize.h"

namespace {

const uint32_t kNever = UINT32_MAX;
const size_t kHeader = 22;
// Bounds that keep one execution in the milliseconds.
const size_t kMaxExpanded = 320 * 1024;
const size_t kMaxInflated = 2 * 1024 * 1024;
const size_t kMaxCalls = 20000;
const uint32_t kLastPiece = 64 * 1024;

[[noreturn]] void fail(const char* what, const std::string& detail = std::string())
{
    std::fprintf(stderr, "property violated: %s\n%s\n", what, detail.c_str());
    std::abort();
}

struct Header {
    explicit Header(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i < kHeader; ++i)
            bytes[i] = i < size ? data[i] : 0;
    }
    uint32_t u8(size_t i) const { return bytes[i]; }
    uint32_t u16(size_t i) const { return bytes[i] | uint32_t(bytes[i + 1]) << 8; }
    uint32_t u24(size_t i) const { return u16(i) | uint32_t(bytes[i + 2]) << 16; }
    uint8_t bytes[kHeader];
};

uint32_t threshold(uint32_t choice)
{
    if (choice < 64)
        return choice;
    if (choice < 192)
        return (choice - 64) * 1024;
    if (choice == 255)
        return kNever - 1;
    return (choice - 192) * 16384;
}

// Small pieces (0 included) and large ones, up to several of the worker's
// chunks at once.
struct Pieces {
    explicit Pieces(const Header& h)
    {
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            const uint32_t v = h.u16(2 + 2 * i);
            sizes[i] = v < 0x8000 ? v % 4097 : (v & 0x7fff) * 8;
            any = any || sizes[i] != 0;
        }
        if (!any)
            sizes[0] = 1;
    }
    // After many calls the rest goes in large pieces, alike for both runs.
    uint32_t next()
    {
        const uint32_t n = calls < kMaxCalls ? sizes[calls % 4] : kLastPiece;
        ++calls;
        return n;
    }
    uint32_t sizes[4];
    size_t calls = 0;
};

std::string expand(const Header& h, const uint8_t* body, size_t n)
{
    std::string out;
    if (n == 0)
        return out;
    const size_t repeats = h.u16(14) + 1;
    const size_t total = std::min(kMaxExpanded, repeats * n);
    const uint8_t step = static_cast<uint8_t>(h.u8(16));
    out.resize(total);
    for (size_t i = 0; i < total; ++i)
        out[i] = static_cast<char>(body[i % n] + step * static_cast<uint8_t>(i / n));
    return out;
}

// ---------------------------------------------------------------- inflate

struct Inflated {
    std::string bytes;
    bool failed = false;
    int32_t code = -1;
    bool failsAgain = false;
    bool gaveUp = false;     // the reader stopped before the end
    uint32_t sourceEnd = 0;  // where the source stands after a clean end
};

Inflated inflateThrough(const std::string& compressed, uint32_t workerAbove, const Header& h)
{
    static const uint32_t bufferSizes[] = {0, 1, 7, 512, 4096, 8192, 65536, 100000};
    const uint32_t bufferSize = bufferSizes[h.u8(10) & 7];
    const bool stops = (h.u8(0) & 0x10) != 0;
    const size_t stopAt = h.u24(11);
    // A tiny buffer makes zlib on the calling thread go byte by byte.
    const size_t maxInflated = bufferSize < 512 ? 64 * 1024 : kMaxInflated;
    QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
    Inflated r;
    {
        QVPS_Flate_DecodeFilter filter(&source, false, bufferSize);
        filter.UseWorkerAbove(workerAbove);
        Pieces pieces(h);
        std::string piece;
        try {
            for (;;) {
                size_t n = pieces.next();
                if (stops && r.bytes.size() + n > stopAt)
                    n = stopAt - r.bytes.size();
                if (r.bytes.size() + n > maxInflated)
                    n = maxInflated - r.bytes.size();
                piece.resize(n);
                const uint32_t got = filter.Read(&piece[0], uint32_t(n));
                if (got > n)
                    fail("read more than asked");
                r.bytes.append(piece, 0, got);
                if (n > 0 && got == 0)
                    break;
                if ((stops && r.bytes.size() >= stopAt) || r.bytes.size() >= maxInflated) {
                    r.gaveUp = true;  // the filter must let go of its worker
                    return r;
                }
            }
            r.sourceEnd = source.CurPos();
        } catch (const QVPSException& e) {
            r.failed = true;
            r.code = e.GetErrorCode();
        }
        if (r.failed) {
            // A failed stream stays failed.
            char one;
            try {
                filter.Read(&one, 1);
            } catch (const QVPSException&) {
                r.failsAgain = true;
            }
        }
    }
    return r;
}

void compareInflate(const std::string& compressed, const Header& h, const std::string* expected)
{
    const Inflated alone = inflateThrough(compressed, kNever, h);
    const Inflated worker = inflateThrough(compressed, threshold(h.u8(1)), h);
    if (alone.failed != worker.failed || alone.code != worker.code || alone.failsAgain != worker.failsAgain ||
        alone.gaveUp != worker.gaveUp)
        fail("inflate failure differs with the worker",
             "alone failed=" + std::to_string(alone.failed) + " code=" + std::to_string(alone.code) +
                 " again=" + std::to_string(alone.failsAgain) + " after " + std::to_string(alone.bytes.size()) +
                 "; worker failed=" + std::to_string(worker.failed) + " code=" + std::to_string(worker.code) +
                 " again=" + std::to_string(worker.failsAgain) + " after " + std::to_string(worker.bytes.size()));
    if (alone.bytes.size() != worker.bytes.size())
        fail("inflate delivers another number of bytes with the worker",
             std::to_string(alone.bytes.size()) + " vs " + std::to_string(worker.bytes.size()));
    if (alone.bytes != worker.bytes)
        fail("inflate delivers other bytes with the worker");
    if (alone.sourceEnd != worker.sourceEnd)
        fail("the worker reads the source to another place",
             std::to_string(alone.sourceEnd) + " vs " + std::to_string(worker.sourceEnd));
    if (alone.failed && !alone.failsAgain)
        fail("a failed inflate reads on");
    if (expected != nullptr) {
        if (alone.failed || (alone.gaveUp ? expected->compare(0, alone.bytes.size(), alone.bytes) != 0
                                     : *expected != alone.bytes))
            fail("an intact stream does not inflate to its bytes");
    }
}

std::string deflated(const std::string& bytes, int level)
{
    uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &bound, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), level) != Z_OK)
        fail("compress2 refused");
    out.resize(bound);
    return out;
}

// Returns whether the stream is still intact.
bool damage(std::string& stream, const Header& h, const uint8_t* body, size_t n)
{
    const size_t at = stream.empty() ? 0 : h.u24(18) % stream.size();
    const uint8_t mask = static_cast<uint8_t>(h.u8(21) | 1);
    switch (h.u8(17) % 8) {
    case 0: return true;
    case 1: stream.resize(at); return false;  // cut short
    case 2: stream[at] = static_cast<char>(stream[at] ^ mask); return false;
    case 3:  // a few bytes in a row, as a bad sector would
        for (size_t i = at; i < stream.size() && i < at + 8; ++i)
            stream[i] = static_cast<char>(stream[i] ^ mask);
        return false;
    case 4:  // the Adler-32 check
        stream[stream.size() - 1 - (h.u8(18) & 3)] ^= static_cast<char>(mask);
        return false;
    case 5:  // bytes after the end, which are no part of the stream
        stream.append(reinterpret_cast<const char*>(body), std::min<size_t>(n, 64));
        return true;
    case 6: {  // a preset dictionary asked for in the header
        const uint32_t cmf = uint8_t(stream[0]);
        uint32_t flg = (uint8_t(stream[1]) | 0x20) & 0xe0;
        flg += 31 - (cmf * 256 + flg) % 31;
        stream[1] = static_cast<char>(flg);
        return false;
    }
    default:  // cut in the last block, where the worker is far ahead
        stream.resize(stream.size() - 1 - at % std::min<size_t>(stream.size(), 64));
        return false;
    }
}

// ---------------------------------------------------------------- deflate

// Collects what it is given; with a limit, refuses for good the first write
// that would pass it, as a full disk would.
class Target : public QVPS_OutputStream {
public:
    explicit Target(uint64_t limit) : limit(limit) {}
    void PutByte(uint8_t b) override { Write(&b, 1); }
    uint32_t Write(const void* bytes, uint32_t n) override
    {
        if (broken || bytes_.size() + n > limit) {
            broken = true;
            throw QVPSException(4, u"Target::Write", u"full");
        }
        bytes_.append(static_cast<const char*>(bytes), n);
        return n;
    }
    void Flush() override {}
    uint64_t limit;
    bool broken = false;
    std::string bytes_;
};

struct Deflated {
    std::string bytes;
    bool failed = false;
    int32_t code = -1;
    size_t failedAt = 0;  // the call that failed first
    bool failsAgain = false;
};

Deflated deflateThrough(const std::string& data, uint32_t workerAbove, const Header& h)
{
    const int level = static_cast<int>(h.u8(10) % 12) - 1;  // 10: refused
    const bool limited = (h.u8(0) & 0x10) != 0;
    const bool twoStreams = (h.u8(0) & 0x20) != 0;
    const bool finishByDestructor = (h.u8(0) & 0x40) != 0;
    const size_t secondStreamAt = twoStreams ? h.u24(18) % (data.size() + 1) : data.size() + 1;
    Target target(limited ? h.u24(11) : UINT64_MAX);
    Deflated r;
    {
        QVPS_Flate_EncodeFilter filter(&target, level, false);
        filter.UseWorkerAbove(workerAbove);
        Pieces pieces(h);
        size_t call = 0;
        try {
            for (size_t done = 0; done < data.size(); ++call) {
                size_t n = std::min<size_t>(pieces.next(), data.size() - done);
                if (done < secondStreamAt && done + n > secondStreamAt)
                    n = secondStreamAt - done;
                filter.Write(data.data() + done, uint32_t(n));
                done += n;
                if (done == secondStreamAt) {
                    ++call;
                    filter.Finish();
                }
            }
            if (!finishByDestructor) {
                ++call;
                filter.Finish();
            }
        } catch (const QVPSException& e) {
            r.failed = true;
            r.code = e.GetErrorCode();
            r.failedAt = call;
            try {
                filter.Finish();
            } catch (const QVPSException&) {
                r.failsAgain = true;
            }
        }
    }
    r.bytes = target.bytes_;
    return r;
}

void compareDeflate(const std::string& data, const Header& h)
{
    const Deflated alone = deflateThrough(data, kNever, h);
    const Deflated worker = deflateThrough(data, threshold(h.u8(1)), h);
    const std::string detail = "alone failed=" + std::to_string(alone.failed) + " code=" +
                               std::to_string(alone.code) + " at call " + std::to_string(alone.failedAt) +
                               " after " + std::to_string(alone.bytes.size()) + "; worker failed=" +
                               std::to_string(worker.failed) + " code=" + std::to_string(worker.code) +
                               " at call " + std::to_string(worker.failedAt) + " after " +
                               std::to_string(worker.bytes.size());
    const bool limited = (h.u8(0) & 0x10) != 0;
    const bool finishByDestructor = (h.u8(0) & 0x40) != 0;
    // The worker's output reaches the target later, never earlier: it fails
    // at the same call or a later one. Left to the destructor, which cannot
    // report, the failure may come too late to be seen at all.
    if (alone.failed != worker.failed && !(finishByDestructor && alone.failed))
        fail("deflate failure differs with the worker", detail);
    if (alone.failed && worker.failed) {
        if (alone.code != worker.code)
            fail("deflate fails in another way with the worker", detail);
        if (worker.failedAt < alone.failedAt)
            fail("deflate fails earlier with the worker", detail);
        // A failed stream stays failed: finishing once more never reports
        // the cut stream complete.
        if (!alone.failsAgain || !worker.failsAgain)
            fail("a failed deflate stream finishes after all", detail);
    }
    if (!limited) {
        if (alone.bytes != worker.bytes)
            fail("deflate writes other bytes with the worker", detail);
        return;
    }
    // Both wrote a beginning of the same stream.
    const size_t common = std::min(alone.bytes.size(), worker.bytes.size());
    if (alone.bytes.compare(0, common, worker.bytes, 0, common) != 0)
        fail("deflate writes other bytes before failing with the worker", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = (QVS::initialize(), true);
    (void)initialized;
    const Header h(data, size);
    const uint8_t* body = size > kHeader ? data + kHeader : data + size;
    const size_t n = size > kHeader ? size - kHeader : 0;
    switch (h.u8(0) % 3) {
    case 0: {
        const std::string raw(reinterpret_cast<const char*>(body), n);
        compareInflate(raw, h, nullptr);
        break;
    }
    case 1: {
        const std::string expanded = expand(h, body, n);
        std::string stream = deflated(expanded, static_cast<int>(h.u8(10) % 10));
        const bool intact = damage(stream, h, body, n);
        compareInflate(stream, h, intact ? &expanded : nullptr);
        break;
    }
    default: compareDeflate(expand(h, body, n), h); break;
    }
    return 0;
}
