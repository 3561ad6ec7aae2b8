#pragma once

#include <cstdint>

#include "psio/QVPSScratchBuffer.h"
#include "psio/QVPS_DataPredictor.h"
#include "psio/QVPS_EncodeFilter.h"

struct z_stream_s;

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

private:
    void FinishStream();
    void Deflate(const uint8_t* bytes, uint32_t n);
    [[noreturn]] void Fail();

    QVPSScratchBuffer outBuffer;
    QVPS_DataPredictor predictor;
    z_stream_s* zstream;
    int32_t status;
};
