#pragma once

#include <cstdint>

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

private:
    void Init();

    z_stream_s* zstream = nullptr;
    int32_t status = 0;
    QVPS_PredictorParams predictorParams;
    QVPS_DataPredictor predictor;
};
