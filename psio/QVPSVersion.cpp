/*
 * Returns one function-local static version record, built on first call.
 */
#include "psio/QVPSVersion.h"

const QVPSVersion& QVPSVersion::Instance() {
    static const QVPSVersion version{"0.0.0.0", {0, 0, 0, 0}};
    return version;
}
