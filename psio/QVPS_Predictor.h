#pragma once

#include <cstdint>

#include "psio/QVPSScratchBuffer.h"

// Base of the predictors: transforms a buffer's used bytes, encoding while
// `encoding` is set and decoding otherwise. Rows continue across calls.
class QVPS_Predictor {
public:
    explicit QVPS_Predictor(int32_t kind) : kind(kind) {}
    virtual ~QVPS_Predictor();
    QVPS_Predictor(const QVPS_Predictor&) = delete;
    QVPS_Predictor& operator=(const QVPS_Predictor&) = delete;

    virtual void Apply(QVPSScratchBuffer& buffer);

    bool encoding = false;
    const int32_t kind;
};

// No prediction: the data passes unchanged.
class QVPS_None_Predictor : public QVPS_Predictor {
public:
    QVPS_None_Predictor() : QVPS_Predictor(1) {}
};
