#pragma once

#include <cstdint>

namespace QVPlatform {

// Kernel thread id of the calling thread (gettid); never 0. Read once per
// thread and kept; a forked child reads its own.
uint32_t currentThreadId();

// Id of this process, read once and kept; a forked child reads its own.
uint32_t currentProcessId();

}  // namespace QVPlatform
