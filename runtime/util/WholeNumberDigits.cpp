#include "util/WholeNumberDigits.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace QVS {

namespace {

// A whole number below 2^1056, in 32-bit limbs, least significant first:
// room for every whole double and every number of MAX_WHOLE_DIGITS digits.
class BigWhole {
public:
    bool isZero() const { return used == 0; }

    void multiplyAdd(uint32_t factor, uint32_t addend)
    {
        uint64_t carry = addend;
        for (int i = 0; i < used; ++i) {
            const uint64_t v = uint64_t(limbs[i]) * factor + carry;
            limbs[i] = static_cast<uint32_t>(v);
            carry = v >> 32;
        }
        if (carry != 0)
            limbs[used++] = static_cast<uint32_t>(carry);
    }

    // Divides in place and returns the remainder.
    uint32_t divide(uint32_t divisor)
    {
        uint64_t rest = 0;
        for (int i = used - 1; i >= 0; --i) {
            const uint64_t v = (rest << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(v / divisor);
            rest = v % divisor;
        }
        while (used > 0 && limbs[used - 1] == 0)
            --used;
        return static_cast<uint32_t>(rest);
    }

    // mantissa x 2^shift.
    void setShifted(uint64_t mantissa, int shift)
    {
        used = 0;
        for (int i = 0; i < kLimbs; ++i)
            limbs[i] = 0;
        const int limb = shift / 32;
        const int bit = shift % 32;
        // Three limbs hold a 53-bit mantissa moved by up to 31 bits.
        const uint64_t low = mantissa << bit;
        const uint64_t high = bit == 0 ? 0 : mantissa >> (64 - bit);
        limbs[limb] = static_cast<uint32_t>(low);
        limbs[limb + 1] = static_cast<uint32_t>(low >> 32);
        limbs[limb + 2] = static_cast<uint32_t>(high);
        used = limb + 3;
        while (used > 0 && limbs[used - 1] == 0)
            --used;
    }

    // Index of the highest set bit; the number is not zero.
    int topBit() const
    {
        int bit = 31;
        while ((limbs[used - 1] >> bit) == 0)
            --bit;
        return (used - 1) * 32 + bit;
    }

    bool bit(int index) const { return (limbs[index / 32] >> (index % 32)) & 1; }

    // Whether any bit below `index` is set.
    bool anyBelow(int index) const
    {
        for (int i = 0; i < index / 32; ++i)
            if (limbs[i] != 0)
                return true;
        const int rest = index % 32;
        return rest != 0 && (limbs[index / 32] & ((1u << rest) - 1)) != 0;
    }

private:
    static constexpr int kLimbs = 33;
    uint32_t limbs[kLimbs] = {};
    int used = 0;
};

// v (2^53 or more) to its top 53 bits, rounded on the bits below them and,
// where those are exactly half, on `moreBelow`.
double roundLarge(uint64_t v, bool moreBelow)
{
    int low = 0;
    while ((v >> low) >= (uint64_t(1) << 53))
        ++low;
    uint64_t mantissa = v >> low;
    const uint64_t rest = v & ((uint64_t(1) << low) - 1);
    const uint64_t half = uint64_t(1) << (low - 1);
    if (rest > half || (rest == half && (moreBelow || (mantissa & 1) != 0)))
        ++mantissa;   // 2^53 at most: still exact
    return std::ldexp(static_cast<double>(mantissa), low);
}

int uintToDigits(uint64_t v, char* out)
{
    char reversed[20];
    int n = 0;
    while (v != 0) {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

}  // namespace

int wholeToDigits(double whole, char* out)
{
    if (whole < 0x1p64)
        return uintToDigits(static_cast<uint64_t>(whole), out);
    int exponent;
    const double fraction = std::frexp(whole, &exponent);   // whole = fraction x 2^exponent
    BigWhole big;
    big.setShifted(static_cast<uint64_t>(std::ldexp(fraction, 53)), exponent - 53);
    // Nine digits at a time, least significant group first.
    uint32_t groups[36];
    int count = 0;
    while (!big.isZero())
        groups[count++] = big.divide(1000000000u);
    int n = uintToDigits(groups[count - 1], out);
    for (int g = count - 2; g >= 0; --g) {
        uint32_t v = groups[g];
        for (int i = 8; i >= 0; --i) {
            out[n + i] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        n += 9;
    }
    return n;
}

double wholeFromDigits(const char* digits, size_t count, bool moreBelow)
{
    while (count > 0 && *digits == '0') {
        ++digits;
        --count;
    }
    // 10^309 is beyond the largest double, whatever follows.
    if (count > static_cast<size_t>(MAX_WHOLE_DIGITS))
        return std::numeric_limits<double>::infinity();
    if (count <= 19) {
        uint64_t v = 0;
        for (size_t i = 0; i < count; ++i)
            v = v * 10 + static_cast<uint64_t>(digits[i] - '0');
        if (v < (uint64_t(1) << 53))
            return static_cast<double>(v);   // exact
        return roundLarge(v, moreBelow);
    }
    BigWhole big;
    for (size_t i = 0; i < count; ++i)
        big.multiplyAdd(10, static_cast<uint32_t>(digits[i] - '0'));
    // The top 53 bits, rounded on the bits below them.
    const int top = big.topBit();
    const int low = top - 52;   // lowest bit kept; above 0 here
    uint64_t mantissa = 0;
    for (int i = top; i >= low; --i)
        mantissa = (mantissa << 1) | (big.bit(i) ? 1 : 0);
    if (big.bit(low - 1) && ((mantissa & 1) != 0 || moreBelow || big.anyBelow(low - 1)))
        ++mantissa;   // 2^53 at most: still exact, ldexp takes it
    return std::ldexp(static_cast<double>(mantissa), low);   // infinity past the largest double
}

}  // namespace QVS
