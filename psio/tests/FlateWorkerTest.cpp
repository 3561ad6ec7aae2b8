#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "psio/QVPS_Flate_DecodeFilter.h"
#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_StringInputStream.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psutil/QVPSException.h"
#include "psio/tests/TestUtil.h"

namespace {

const uint32_t kNever = UINT32_MAX;

// Compressible but not trivially so: deflate has real work and the stream
// spans many chunks of the worker.
std::string Body(size_t n, uint32_t seed) {
    std::string body;
    uint32_t x = seed;
    while (body.size() < n) {
        x = x * 1103515245u + 12345u;
        body += "<item id=\"" + std::to_string(x % 100000) + "\" kind=\"k" + std::to_string(x % 7) + "\">" +
                std::string(x % 23, char('a' + x % 26)) + "</item>\n";
    }
    body.resize(n);
    return body;
}

// Writes in a fixed irregular pattern of sizes, small ones through the
// filter's buffer and large ones straight through; optionally two streams.
std::string Deflate(const std::string& body, uint32_t workerAbove, bool twoStreams = false) {
    static const uint32_t sizes[] = {1, 7, 300, 2047, 2048, 5000, 13, 70000, 900, 1};
    QVPS_StringOutputStream out(65536, 65536);
    QVPS_Flate_EncodeFilter filter(&out, 5, false);
    filter.UseWorkerAbove(workerAbove);
    for (int stream = 0; stream < (twoStreams ? 2 : 1); ++stream) {
        size_t done = 0;
        for (size_t i = 0; done < body.size(); ++i) {
            size_t n = std::min<size_t>(sizes[i % 10], body.size() - done);
            filter.Write(body.data() + done, uint32_t(n));
            done += n;
        }
        filter.Finish();
    }
    return out.Str();
}

// Reads in uneven pieces; `failed` tells whether the reader got code 2, and
// the bytes before it are returned.
std::string Inflate(const std::string& compressed, uint32_t workerAbove, bool& failed) {
    QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
    QVPS_Flate_DecodeFilter filter(&source, false, 8192);
    filter.UseWorkerAbove(workerAbove);
    std::string read;
    char piece[5000];
    failed = false;
    try {
        for (uint32_t n = 1;; n = n * 7 % 4999 + 1) {
            uint32_t got = filter.Read(piece, n);
            if (got == 0) break;
            read.append(piece, got);
        }
    } catch (const QVPSException& e) {
        EXPECT_EQ(2, e.getCode());
        failed = true;
    }
    return read;
}

TEST(FlateWorkerTest, WorkerWritesTheSameStreamAsTheCallingThread) {
    const std::string body = Body(3000000, 7);
    for (bool twoStreams : {false, true}) {
        const std::string alone = Deflate(body, kNever, twoStreams);
        for (uint32_t threshold : {0u, 1u, 100000u, 2999999u}) {
            SCOPED_TRACE(threshold);
            EXPECT_TRUE(alone == Deflate(body, threshold, twoStreams));
        }
    }
    const std::string small = Body(10000, 3);
    EXPECT_TRUE(Deflate(small, kNever) == Deflate(small, 0));
    EXPECT_TRUE(Deflate(std::string(), kNever) == Deflate(std::string(), 0));
}

TEST(FlateWorkerTest, WorkerInflatesTheSameBytes) {
    const std::string body = Body(3000000, 11);
    const std::string compressed = Deflate(body, kNever);
    for (uint32_t threshold : {kNever, 0u, uint32_t(compressed.size()), uint32_t(compressed.size() + 1)}) {
        bool failed = true;
        EXPECT_TRUE(body == Inflate(compressed, threshold, failed));
        EXPECT_FALSE(failed);
    }
    // Bytes after the zlib stream are not part of it.
    bool failed = true;
    EXPECT_TRUE(body == Inflate(compressed + "trailing", 0, failed));
    EXPECT_FALSE(failed);
}

TEST(FlateWorkerTest, CorruptOrTruncatedDataFailsAfterTheSameBytes) {
    const std::string body = Body(2000000, 5);
    const std::string good = Deflate(body, kNever);
    std::string corrupt = good;
    for (size_t i = good.size() / 2; i < good.size() / 2 + 8; ++i) corrupt[i] = char(corrupt[i] ^ 0x5A);
    std::string badCheck = good;
    badCheck[good.size() - 2] ^= 1;  // the Adler-32 check: every byte arrives first
    for (const std::string& input : {corrupt, good.substr(0, good.size() / 3), badCheck}) {
        bool failedAlone = false;
        bool failedWorker = false;
        const std::string alone = Inflate(input, kNever, failedAlone);
        const std::string worker = Inflate(input, 0, failedWorker);
        EXPECT_TRUE(failedAlone);
        EXPECT_TRUE(failedWorker);
        EXPECT_EQ(alone.size(), worker.size());
        EXPECT_TRUE(alone == worker);
    }
    // Cut short, what arrives is the beginning of the body.
    bool failed = false;
    const std::string start = Inflate(good.substr(0, good.size() / 3), 0, failed);
    EXPECT_GT(start.size(), 100000u);
    EXPECT_TRUE(body.compare(0, start.size(), start) == 0);
}

TEST(FlateWorkerTest, ReaderThatStopsEarlyEndsTheWorker) {
    const std::string body = Body(4000000, 13);
    const std::string compressed = Deflate(body, kNever);
    for (uint32_t stopAt : {0u, 1u, 100000u}) {
        QVPS_StringInputStream source(compressed.data(), uint32_t(compressed.size()), false);
        QVPS_Flate_DecodeFilter filter(&source, false, 8192);
        filter.UseWorkerAbove(0);
        std::string part(stopAt, '\0');
        EXPECT_EQ(stopAt, filter.Read(&part[0], stopAt));
        EXPECT_TRUE(body.compare(0, stopAt, part) == 0);
        // The destructor must not wait for a worker stuck on a full queue.
    }
}

TEST(FlateWorkerTest, FailingTargetEndsTheStreamWithoutHanging) {
    const std::string body = Body(3000000, 17);
    QVPS_StringOutputStream whole(65536, 65536);
    {
        QVPS_Flate_EncodeFilter filter(&whole, 5, false);
        filter.Write(body.data(), static_cast<uint32_t>(body.size()));
        filter.Finish();
    }
    // The last limit refuses only the stream's final bytes, which the
    // finishing call writes.
    const uint32_t full = static_cast<uint32_t>(whole.Str().size());
    for (bool onWorker : {true, false}) {
        for (uint32_t limit : {0u, 1000u, 100000u, 400000u, full - 1}) {
            SCOPED_TRACE(std::to_string(limit) + (onWorker ? " on the worker" : " on the caller"));
            FailingOutputStream target(limit);
            auto* filter = new QVPS_Flate_EncodeFilter(&target, 5, false);
            if (onWorker) filter->UseWorkerAbove(0);
            bool thrown = false;
            try {
                for (size_t done = 0; done < body.size(); done += 1000) filter->Write(body.data() + done, 1000);
                filter->Finish();
            } catch (const QVPSException& e) {
                thrown = true;
            }
            EXPECT_TRUE(thrown);
            // Once failed, the stream stays failed: a second Finish never
            // reports the cut stream complete.
            EXPECT_THROW(filter->Finish(), QVPSException);
            delete filter;  // must neither throw nor wait for ever
        }
    }
}

TEST(FlateWorkerTest, FilterLeftUnfinishedIsFinishedByItsDestructor) {
    const std::string body = Body(1000000, 19);
    QVPS_StringOutputStream out(65536, 65536);
    {
        QVPS_Flate_EncodeFilter filter(&out, 5, false);
        filter.UseWorkerAbove(0);
        filter.Write(body.data(), uint32_t(body.size()));
    }
    QVPS_StringOutputStream alone(65536, 65536);
    {
        QVPS_Flate_EncodeFilter filter(&alone, 5, false);
        filter.Write(body.data(), uint32_t(body.size()));
    }
    EXPECT_TRUE(alone.Str() == out.Str());
}

}  // namespace
