#pragma once

#include <cstdint>
#include <memory>

#include "psio/QVPSScratchBuffer.h"
#include "psio/QVPS_DataPredictor.h"
#include "psio/QVPS_EncodeFilter.h"

struct z_stream_s;
struct QVPS_Chunk;

// Deflates everything written to it into its target as a zlib stream.
// Finish (or Flush) completes the stream and reports any failure; the
// destructor finishes too but cannot report, so callers finish first.
class QVPS_Flate_EncodeFilter : public QVPS_EncodeFilter {
public:
    QVPS_Flate_EncodeFilter(QVPS_OutputStream* target, int32_t level, bool ownsTarget);
    QVPS_Flate_EncodeFilter(QVPS_OutputStream* target, int32_t level, bool ownsTarget,
                            const QVPS_PredictorParams& params);
    ~QVPS_Flate_EncodeFilter() override;

    void WriteBlock_(const uint8_t* bytes, uint32_t n) override;
    // Passes the buffered bytes on and finishes the zlib stream; writing more
    // afterwards starts a second, independent stream.
    void Flush() override;
    // The same as Flush: the buffered bytes, then the end of the zlib stream.
    void Finish();

    // Once a stream has been given more than `bytes`, deflate goes on on a
    // worker thread while the caller keeps writing; the stream is the same
    // byte for byte. The target is still written by the calling thread
    // alone, in the calls to this filter. Not with a predictor.
    void UseWorkerAbove(uint32_t bytes);

private:
    class Worker;

    // flush is zlib's Z_NO_FLUSH or Z_FINISH.
    void Deflate(const uint8_t* bytes, uint32_t n, int flush);
    // The same deflate calls as Deflate, into chunks for the caller's
    // thread; run on the worker.
    void DeflateInto(const uint8_t* bytes, uint32_t n, int flush, Worker& w);
    void StartWorker();
    void WriteThroughWorker(const uint8_t* bytes, uint32_t n);
    void FinishThroughWorker();
    // Stops the worker without finishing the stream, which is broken from
    // then on.
    void AbandonWorker() noexcept;
    [[noreturn]] void Fail();
    void WriteOut(uint32_t produced);

    QVPSScratchBuffer outBuffer;
    QVPS_DataPredictor predictor;
    z_stream_s* zstream;
    int32_t status;
    uint64_t streamBytes = 0;
    uint64_t workerThreshold = UINT64_MAX;
    std::unique_ptr<Worker> worker;
};
