/*
 * Holds the target of an encoding filter and deletes it on destruction only when owned.
 */
#include "psio/QVPS_EncodeFilter.h"

QVPS_EncodeFilter::QVPS_EncodeFilter(QVPS_OutputStream* target, bool ownsTarget, uint32_t size)
    : QVPS_BufferedOutputStream(size), target(target), ownsTarget(ownsTarget) {}

QVPS_EncodeFilter::~QVPS_EncodeFilter() {
    if (ownsTarget) delete target;
}
