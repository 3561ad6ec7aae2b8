#pragma once

#include <cstdint>

namespace QVPlatform {

// Bit n set when the process may run on processor n (processors 0 to 63).
// 0 when the mask cannot be read.
uint64_t getProcessAffinityMask();

}  // namespace QVPlatform
