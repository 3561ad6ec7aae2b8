#pragma once

// The loops over text units that run most take eight or sixteen units at a
// time with SSE2, which every x86-64 processor has. Each is one template whose
// `Vector` argument chooses that form or the one unit at a time that other
// processors run, and that finishes what the wide steps leave. The code takes
// the default; the tests run both forms in one build.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QVPlatform {

#if defined(__SSE2__)
inline constexpr bool vectorLoops = true;
#else
inline constexpr bool vectorLoops = false;
#endif

}  // namespace QVPlatform
