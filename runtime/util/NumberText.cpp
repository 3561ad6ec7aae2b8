#include "util/NumberText.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "util/WholeNumberDigits.h"

namespace QVS {

namespace {

constexpr int32_t MAX_PRECISION = 39;
constexpr int SCRATCH = 512;

// Builds the text of one finite value. Digits are written from position 1 so
// that a rounding carry past the first digit has a free cell in front.
class DigitText {
public:
    DigitText(double value)
    {
        negative = value < 0;
        if (negative)
            value = -value;
        double whole;
        fraction = std::modf(value, &whole);
        // Exact digits: a loop of divisions by ten in double arithmetic
        // drifts from 2^50 on, and DBL_MAX would read back as infinity.
        intCount = wholeToDigits(whole, intDigits);
    }

    // Most significant integer digit first.
    char intDigit(int i) const { return intDigits[i]; }
    int intDigitCount() const { return intCount; }
    bool fractionIsZero() const { return fraction == 0; }

    // Next fraction digit; the fraction keeps what is left.
    char nextFractionDigit()
    {
        double digit;
        fraction = std::modf(fraction * 10, &digit);
        return static_cast<char>('0' + static_cast<int>(digit));
    }

    // The digit a rounding step looks at, without consuming it.
    int peekFractionDigit() const
    {
        double digit;
        std::modf(fraction * 10, &digit);
        return static_cast<int>(digit);
    }

    void put(char c) { buf[len++] = c; }
    void unput(int count) { len -= count; }
    char last() const { return len > 1 ? buf[len - 1] : '\0'; }
    int length() const { return len - 1; }

    // Rounds the written digits on `nextDigit`. True when a carry passed the
    // first digit and a '1' now stands in the spare cell.
    bool round(int nextDigit)
    {
        if (nextDigit >= 5) {
            int i = len - 1;
            for (; i >= 1; --i) {
                if (buf[i] == '.')
                    continue;
                if (buf[i] == '9') {
                    buf[i] = '0';
                    continue;
                }
                ++buf[i];
                return false;
            }
            carried = true;
            buf[0] = '1';
            return true;
        }
        if (negative && allZero())
            negative = false;  // never write a negative zero
        return false;
    }

    // The finished text: sign, spare carry cell when used, the digits.
    int emit(char* out) const
    {
        int n = 0;
        if (negative)
            out[n++] = '-';
        int from = carried ? 0 : 1;
        for (int i = from; i < len; ++i)
            out[n++] = buf[i];
        out[n] = '\0';
        return n;
    }

    // After a carry the digits read 1 followed by zeros only: moves the 1
    // onto the first digit so the digit count stays the same.
    void collapseCarry()
    {
        carried = false;
        buf[1] = '1';
    }

    bool negative = false;
    bool carried = false;

private:
    bool allZero() const
    {
        for (int i = 1; i < len; ++i)
            if (buf[i] != '0' && buf[i] != '.')
                return false;
        return true;
    }

    double fraction = 0;
    char intDigits[MAX_WHOLE_DIGITS];
    int intCount = 0;
    char buf[SCRATCH];
    int len = 1;  // buf[0] is the spare carry cell
};

int formatFixed(DigitText& t, int precision, char* out)
{
    if (t.intDigitCount() == 0)
        t.put('0');
    for (int i = 0; i < t.intDigitCount(); ++i)
        t.put(t.intDigit(i));
    if (t.fractionIsZero())
        return t.emit(out);
    t.put('.');
    int zeroRun = 0;
    for (int count = 0; count < precision;) {
        char digit = t.nextFractionDigit();
        t.put(digit);
        ++count;
        zeroRun = digit == '0' ? zeroRun + 1 : 0;
        if (t.fractionIsZero())
            break;
    }
    if (!t.fractionIsZero())
        t.round(t.peekFractionDigit());
    // Only the zeros the digit loop produced go; zeros of a carry stay.
    if (t.last() == '0')
        t.unput(zeroRun);
    return t.emit(out);
}

// One digit, point, `precision` digits, the exponent. Trailing zeros of the
// digits (and then a bare point) are dropped when `trimZeros`.
int formatExponent(DigitText& t, int precision, char letter, bool trimZeros, char* out)
{
    int exponent = 0;
    int nextInt = 0;  // next integer digit to use
    auto nextDigit = [&]() -> char {
        if (nextInt < t.intDigitCount())
            return t.intDigit(nextInt++);
        return t.fractionIsZero() ? '0' : t.nextFractionDigit();
    };

    if (t.intDigitCount() > 0) {
        exponent = t.intDigitCount() - 1;
        t.put(nextDigit());
    } else if (!t.fractionIsZero()) {
        char digit = '0';
        while (digit == '0') {
            digit = t.nextFractionDigit();
            --exponent;
        }
        t.put(digit);
    } else {
        t.put('0');
    }
    if (precision > 0)
        t.put('.');
    for (int i = 0; i < precision; ++i)
        t.put(nextDigit());
    int next = nextInt < t.intDigitCount() ? t.intDigit(nextInt) - '0'
               : t.fractionIsZero()       ? 0
                                          : t.peekFractionDigit();
    if (t.round(next)) {
        // 9.99 became 10.00: keep one digit in front and move the exponent.
        t.collapseCarry();
        ++exponent;
    }
    if (trimZeros && precision > 0) {
        while (t.last() == '0')
            t.unput(1);
        if (t.last() == '.')
            t.unput(1);
    }
    t.put(letter);
    t.put(exponent < 0 ? '-' : '+');
    int magnitude = exponent < 0 ? -exponent : exponent;
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (count == 1)
        digits[count++] = '0';
    while (count > 0)
        t.put(digits[--count]);
    return t.emit(out);
}

int formatGeneral(DigitText& t, double magnitude, int precision, char letter, char* out)
{
    const int n = t.intDigitCount();
    if (n > precision || (n == 0 && !t.fractionIsZero() && magnitude < 0.0001))
        return formatExponent(t, precision - 1, letter, true, out);

    if (n == 0)
        t.put('0');
    for (int i = 0; i < n; ++i)
        t.put(t.intDigit(i));
    int remaining = precision - n;
    bool point = remaining > 0;
    if (point)
        t.put('.');
    if (t.fractionIsZero()) {
        if (point)
            t.unput(1);
        return t.emit(out);
    }
    if (n == 0) {
        // Leading zeros of a value below 1 do not count.
        while (t.peekFractionDigit() == 0)
            t.put(t.nextFractionDigit());
    }
    for (int count = 0; count < remaining && !t.fractionIsZero(); ++count)
        t.put(t.nextFractionDigit());
    if (!t.fractionIsZero())
        t.round(t.peekFractionDigit());
    return t.emit(out);
}

template <class Char>
int32_t parseDecimal(const Char* p, const Char* end)
{
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    int64_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            v = static_cast<int64_t>(INT32_MAX) + 1;  // keep accumulating in range
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t formatDouble(char* target, double value, char notation, int32_t capacity, int32_t precision)
{
    if (notation != 'f' && notation != 'e' && notation != 'E' && notation != 'g' && notation != 'G')
        return 0;
    const bool general = notation == 'g' || notation == 'G';
    if (precision <= 0)
        precision = general ? 1 : 6;
    if (precision > MAX_PRECISION)
        precision = MAX_PRECISION;

    char text[SCRATCH + 2];
    int length;
    if (std::isnan(value)) {
        std::strcpy(text, "NaN");
        length = 3;
    } else if (std::isinf(value)) {
        std::strcpy(text, value < 0 ? "-Infinity" : "Infinity");
        length = static_cast<int>(std::strlen(text));
    } else {
        DigitText t(value);
        if (notation == 'f')
            length = formatFixed(t, precision, text);
        else if (general)
            length = formatGeneral(t, std::fabs(value), precision, notation == 'g' ? 'e' : 'E', text);
        else
            length = formatExponent(t, precision, notation, false, text);
    }

    if (target == nullptr || capacity <= 0)
        return 0;
    if (length + 1 > capacity) {
        target[0] = '\0';
        return 0;
    }
    std::memcpy(target, text, static_cast<size_t>(length) + 1);
    return length;
}

double parseDouble(const char* text, const char** end)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    double sign = 1;
    if (*p == '+' || *p == '-') {
        if (*p == '-')
            sign = -1;
        ++p;
    }
    const char* whole = p;
    double value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        ++p;
    }
    bool digits = p != whole;
    const size_t wholeCount = static_cast<size_t>(p - whole);
    // Digit by digit the whole part is exact below 2^53 only; the writer
    // writes every digit of larger values, which must read back as written.
    // There the whole part and the fraction are rounded together, once: a
    // fraction added to a whole part already rounded can end on the wrong
    // side of a halfway point (9007199254740993.5 is nearer ...994 than ...992).
    if (value >= 0x1p53) {
        bool fraction = false;
        if (*p == '.') {
            ++p;
            for (; *p >= '0' && *p <= '9'; ++p)
                fraction = fraction || *p != '0';
        }
        value = wholeFromDigits(whole, wholeCount, fraction);
    } else if (*p == '.') {
        ++p;
        // Each digit added to the whole part rounds at the whole part's
        // scale: from 2^30 on, six such roundings can pass half the last of
        // six decimals, so there the fraction is summed apart and added once.
        double fraction = 0;
        double& sum = value >= 0x1p30 ? fraction : value;
        double weight = 0.1;
        while (*p >= '0' && *p <= '9') {
            sum += (*p - '0') * weight;
            weight *= 0.1;
            digits = true;
            ++p;
        }
        value += fraction;
    }
    if (!digits) {
        if (end != nullptr)
            *end = p;
        return 0;
    }
    if (*p == 'E' || *p == 'e') {
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-') {
            negativeExponent = *p == '-';
            ++p;
        }
        if (*p >= '0' && *p <= '9') {
            int32_t exponent = 0;
            while (*p >= '0' && *p <= '9') {
                int digit = *p - '0';
                // Saturates: far beyond the point where the value is 0 or infinite.
                exponent = exponent > (INT32_MAX - digit) / 10 ? INT32_MAX : exponent * 10 + digit;
                ++p;
            }
            // Repeated multiplication, not a power function, as stored
            // documents were read: each product is rounded, so the result
            // may lie off the nearest double. Stops once the value is 0 or
            // infinite and can no longer change.
            const double factor = negativeExponent ? 0.1 : 10;
            for (int32_t i = 0; i < exponent && value != 0 && !std::isinf(value); ++i)
                value *= factor;
        }
    }
    if (end != nullptr)
        *end = p;
    return sign * value;
}

int32_t parseInt32(const char* text, const char* end) { return parseDecimal(text, end); }

int32_t parseInt32(const char16_t* text, const char16_t* end) { return parseDecimal(text, end); }

}  // namespace QVS
