#pragma once

#include <cstdlib>
#include <string>

// The number reader's steps (util/NumberText.h), worked out apart from it in
// plain double arithmetic, so that tests state values that are the steps'
// results and not the nearest doubles without copying them from the reader:
// stored documents were read by these steps and must keep their values.
namespace ReaderSteps {

// Digits with a fraction and a whole part below 2^30 (exact, as the reader's
// whole part is): each fraction digit added at its weight, the weight shrunk
// by one multiplication by 0.1 per digit.
inline double WithFraction(double whole, const char* fractionDigits)
{
    double value = whole;
    double weight = 0.1;
    for (const char* digit = fractionDigits; *digit != '\0'; ++digit) {
        value += (*digit - '0') * weight;
        weight *= 0.1;
    }
    return value;
}

// The digits' value, then the exponent: one multiplication by 10 or by 0.1
// per unit, each rounded.
inline double WithExponent(double digits, int exponent)
{
    double value = digits;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    for (int i = 0; i > exponent; --i)
        value *= 0.1;
    return value;
}

// The nearest double to a text, as the C library reads it (the tests run in
// the C locale). It is also the reader's value of digits without an exponent
// whose whole part is 2^53 or more: those round once.
inline double Nearest(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace ReaderSteps
