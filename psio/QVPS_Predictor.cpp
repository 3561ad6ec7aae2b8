/*
 * Apply does nothing by default, so QVPS_None_Predictor passes data unchanged.
 */
#include "psio/QVPS_Predictor.h"

QVPS_Predictor::~QVPS_Predictor() = default;

void QVPS_Predictor::Apply(QVPSScratchBuffer&) {}
