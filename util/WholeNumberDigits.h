#pragma once

#include <cstddef>

namespace QVS {

// Exact conversions between whole doubles and their decimal digits, for the
// number text's large values: a double of 2^53 and above has no room for a
// rounding error per digit, and digit loops in double arithmetic drift.

// The largest whole double (DBL_MAX) has this many digits.
constexpr int MAX_WHOLE_DIGITS = 309;

// Writes the decimal digits of `whole` (a finite, non-negative whole
// number), most significant first, into `out` (room for MAX_WHOLE_DIGITS
// characters, no terminator) and returns their count; 0 gives no digits.
int wholeToDigits(double whole, char* out);

// The double nearest to the whole number written by `count` decimal digits
// (ties to the even neighbour); infinity when it lies beyond the doubles.
// Linear in `count`.
double wholeFromDigits(const char* digits, size_t count);

}  // namespace QVS
