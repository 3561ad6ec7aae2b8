#pragma once

#include "psio/QVPS_BufferedOutputStream.h"

// Base of the encoding output filters: a buffered stream over a target.
class QVPS_EncodeFilter : public QVPS_BufferedOutputStream {
public:
    QVPS_EncodeFilter(QVPS_OutputStream* target, bool ownsTarget, uint32_t size);
    ~QVPS_EncodeFilter() override;

protected:
    QVPS_OutputStream* target;
    bool ownsTarget;
};
