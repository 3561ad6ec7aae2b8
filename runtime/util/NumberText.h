#pragma once

#include <cstdint>

namespace QVS {

// A target of this many chars holds any double in every notation at any
// precision (fixed notation of 1e308 needs over 300).
constexpr int32_t DOUBLE_TEXT_CAPACITY = 400;

// Locale-independent number text computed by the runtime's own digit loop;
// the digits of the whole part are exact, however many.
// notation: 'f', 'e', 'E', 'g', 'G'; precision 0 or below means 6 (1 for 'g'),
// above 39 means 39. Writes the text and a terminating zero into target and returns
// the text's length. A text that does not fit `capacity` (terminator
// included) is refused: an empty text is written and 0 returned.
int32_t formatDouble(char* target, double value, char notation, int32_t capacity, int32_t precision);

// Reads [blanks/tabs][sign]digits[.digits][(e|E)[sign]digits]. Never fails:
// text without digits gives 0; *end (when given) receives where reading stopped.
// Digit by digit, as the writer's counterpart: the fixed-notation text of any
// double (precision 6) reads back as one that writes the same text. A whole
// part of 2^53 or more reads, with its fraction, as the nearest double.
double parseDouble(const char* text, const char** end = nullptr);

// Reads [white space][sign]digits from [text, end) as the C library's atoi
// does, but saturating at the 32-bit limits. Never fails: no digits give 0.
int32_t parseInt32(const char* text, const char* end);
int32_t parseInt32(const char16_t* text, const char16_t* end);

}  // namespace QVS
