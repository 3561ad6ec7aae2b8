#pragma once

#include <cstdint>

namespace QVPlatform {

// Kernel thread id of the calling thread (gettid); never 0.
uint32_t currentThreadId();

// Id of this process, read once and kept.
uint32_t currentProcessId();

}  // namespace QVPlatform
