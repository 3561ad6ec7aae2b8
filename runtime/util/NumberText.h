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
// double (precision 6) reads back as one that writes the same text. From a
// whole part of 2^53 on, the digits before any exponent, whole part and
// fraction rounded together once, read as the nearest double. An exponent is
// then applied as stored documents were read: one multiplication by 10 or by
// 0.1 per unit, each rounded. So a text with an exponent need not read as the
// nearest double but may end some units of the last place away:
// 9007199254740993.5e-1 reads as 900719925474099.5 (its digits give
// 9007199254740994, times 0.1), not as the nearest double, 900719925474099.375.
double parseDouble(const char* text, const char** end = nullptr);

// Reads [white space][sign]digits from [text, end) as the C library's atoi
// does, but saturating at the 32-bit limits. Never fails: no digits give 0.
int32_t parseInt32(const char* text, const char* end);
int32_t parseInt32(const char16_t* text, const char16_t* end);

}  // namespace QVS
