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
// `moreBelow`: the number read is that whole number plus a fraction that is
// not zero. From 2^53 on, where neighbouring doubles lie two or more apart,
// such a fraction only matters to a whole number exactly halfway between two
// of them, and takes it to the upper one. Below 2^53 it is ignored: there the
// caller adds the fraction itself.
double wholeFromDigits(const char* digits, size_t count, bool moreBelow);

}  // namespace QVS
