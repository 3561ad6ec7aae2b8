#pragma once

#include <cstdint>
#include <vector>

#include "psio/QVPS_DataPredictor.h"
#include "psio/QVPS_Predictor.h"

// TIFF predictor 2, horizontal differencing, in place: each sample minus the
// sample Colors samples before it in the row (1, 2, 4, 8 or 16 bits).
class QVPS_TIFF_Predictor : public QVPS_Predictor {
public:
    // Throws QVPSException code 1 for unusable parameters.
    explicit QVPS_TIFF_Predictor(const QVPS_PredictorParams& params);

    void Apply(QVPSScratchBuffer& buffer) override;

private:
    void StartRow();
    void Apply8(uint8_t* p, uint32_t n);
    void Apply16(uint8_t* p, uint32_t n);
    void ApplyPacked(uint8_t* p, uint32_t n);

    uint32_t colors;
    uint32_t bits;
    uint32_t rowBytes;
    uint32_t remaining = 0;
    std::vector<uint16_t> history;  // 8 and 16 bits: the last Colors samples
    uint32_t historyIndex = 0;
    uint32_t reg = 0;               // 1, 2, 4 bits: the last Colors samples
};
