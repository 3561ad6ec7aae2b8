#pragma once

#include <cstdint>

#include "psio/QVPSScratchBuffer.h"

class QVPS_Predictor;

// The decode parameters that select a predictor.
struct QVPS_PredictorParams {
    int32_t Predictor = 1;
    int32_t Columns = 1;
    int32_t Colors = 1;
    int32_t BitsPerComponent = 8;
};

// Holds the predictor chosen by Predictor: 1 none, 2 TIFF horizontal
// differencing, 10-14 one PNG filter on every row, 15 a PNG filter chosen per
// row; any other value behaves as 1.
class QVPS_DataPredictor {
public:
    QVPS_DataPredictor();
    explicit QVPS_DataPredictor(const QVPS_PredictorParams& params);
    virtual ~QVPS_DataPredictor();
    QVPS_DataPredictor(const QVPS_DataPredictor&) = delete;
    QVPS_DataPredictor& operator=(const QVPS_DataPredictor&) = delete;

    bool IsNone() const;
    // Encodes the buffer's used bytes (PNG encoding lengthens them).
    void Encode(QVPSScratchBuffer& buffer);
    // Decodes in place (PNG decoding shortens them).
    void Decode(QVPSScratchBuffer& buffer);

private:
    QVPS_Predictor* impl;
};
