/*
 * Builds the predictor object from params once and forwards Encode and Decode to it; Encode sets
 * the predictor's encoding flag only for the duration of the call, clearing it both on return and
 * on an exception.
 */
#include "psio/QVPS_DataPredictor.h"

#include "psio/QVPS_PNG_Predictor.h"
#include "psio/QVPS_Predictor.h"
#include "psio/QVPS_TIFF_Predictor.h"

namespace {

QVPS_Predictor* MakePredictor(const QVPS_PredictorParams& p) {
    // Values other than those listed, including 1, get the none predictor; e.g. Predictor 3
    // behaves as no prediction.
    switch (p.Predictor) {
        case 2: return new QVPS_TIFF_Predictor(p);
        case 10: return new QVPS_PNG10_Predictor(p);
        case 11: return new QVPS_PNG11_Predictor(p);
        case 12: return new QVPS_PNG12_Predictor(p);
        case 13: return new QVPS_PNG13_Predictor(p);
        case 14: return new QVPS_PNG14_Predictor(p);
        case 15: return new QVPS_PNG15_Predictor(p);
        default: return new QVPS_None_Predictor();
    }
}

}  // namespace

QVPS_DataPredictor::QVPS_DataPredictor() : impl(new QVPS_None_Predictor()) {}

QVPS_DataPredictor::QVPS_DataPredictor(const QVPS_PredictorParams& params) : impl(MakePredictor(params)) {}

QVPS_DataPredictor::~QVPS_DataPredictor() { delete impl; }

bool QVPS_DataPredictor::IsNone() const { return impl->kind == 1; }

void QVPS_DataPredictor::Encode(QVPSScratchBuffer& buffer) {
    impl->encoding = true;
    try {
        impl->Apply(buffer);
    } catch (...) {
        // Cleared before rethrowing so that a later Decode does not run in encode mode.
        impl->encoding = false;
        throw;
    }
    impl->encoding = false;
}

void QVPS_DataPredictor::Decode(QVPSScratchBuffer& buffer) { impl->Apply(buffer); }
