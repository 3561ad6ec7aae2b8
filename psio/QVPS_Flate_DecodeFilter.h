#pragma once

#include <cstdint>
#include <memory>

#include "psio/QVPS_BufferedInputStream.h"
#include "psio/QVPS_DataPredictor.h"

struct z_stream_s;

// Inflates a zlib stream read from its source. Bytes after the end of the
// zlib stream are never read; truncated or corrupt data throws code 2.
class QVPS_Flate_DecodeFilter : public QVPS_DecodeFilter {
public:
    QVPS_Flate_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize);
    QVPS_Flate_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize,
                            const QVPS_PredictorParams& params);
    // Decodes the same compressed bytes from their beginning.
    QVPS_Flate_DecodeFilter(const QVPS_Flate_DecodeFilter& other);
    ~QVPS_Flate_DecodeFilter() override;

    QVPS_InputStream* Clone() override;
    bool FillBuffer() override;

    // When the source holds at least `bytes` (as far as its Size knows),
    // inflate runs on a worker thread ahead of the reader. The reader gets
    // the same bytes, and a failure only where it would have met it. The
    // worker reads the source from then on: only for a source that no other
    // thread uses and that no one reads after this filter. Not with a
    // predictor.
    void UseWorkerAbove(uint32_t bytes);

private:
    class Worker;

    void Init();
    // One inflate call into the free room of the array; false once no more
    // will come (the end, or a failure the next call reports).
    bool Inflate(uint8_t* data, uint32_t& used, uint32_t capacity);
    void StartWorker();
    bool FillFromWorker();

    z_stream_s* zstream = nullptr;
    int32_t status = 0;
    QVPS_PredictorParams predictorParams;
    QVPS_DataPredictor predictor;
    uint64_t workerThreshold = UINT64_MAX;
    bool workerChosen = false;
    std::unique_ptr<Worker> worker;
};
