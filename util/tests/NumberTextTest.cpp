/*
 * Tests the number text routines. formatDouble is checked against fixed strings in fixed, exponent
 * and general notation, and for its capacity limit and unknown notations. parseDouble and
 * parseInt32 are checked for where they stop, for saturation and for sign handling. The last tests
 * cover round trips and 20000 pseudo-random bit patterns in the advertised buffer size.
 */
#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The buffer is first filled with 'Z'. Any cell formatDouble leaves unwritten before its
// terminator then shows in text and breaks the length check.
std::string format(double value, char notation = 'f', int32_t precision = 6,
                   int32_t capacity = QVS::DOUBLE_TEXT_CAPACITY)
{
    char buffer[QVS::DOUBLE_TEXT_CAPACITY + 8];
    std::memset(buffer, 'Z', sizeof buffer);
    int32_t length = QVS::formatDouble(buffer, value, notation, capacity, precision);
    std::string text(buffer);
    EXPECT_EQ(static_cast<size_t>(length), text.size()) << text;
    return text;
}

struct FormatCase {
    double value;
    char notation;
    int32_t precision;
    const char* expected;
};

// Precision 0 in fixed notation acts as 6: 3.14159265 gives "3.141593". A negative value whose
// digits all round to zero loses its sign: -0.0000001 gives "0.".
TEST(FormatDouble, FixedNotationGolden)
{
    const FormatCase cases[] = {
        {0.0, 'f', 6, "0"},
        {-0.0, 'f', 6, "0"},
        {5.0, 'f', 6, "5"},
        {0.5, 'f', 6, "0.5"},
        {0.1, 'f', 6, "0.1"},
        {0.3, 'f', 6, "0.3"},
        {123.456, 'f', 6, "123.456"},
        {-2.25, 'f', 6, "-2.25"},
        // Stored slightly below the decimal value: the carry's zeros stay.
        {1.0001, 'f', 6, "1.000100"},
        {2.675, 'f', 6, "2.675000"},
        {0.9999999, 'f', 6, "1.000000"},
        {9.9999999, 'f', 6, "10.000000"},
        {3.14159265, 'f', 6, "3.141593"},
        {1e20, 'f', 6, "100000000000000000000"},
        // Every fraction digit a zero: they go, the point stays.
        {1.0000001, 'f', 6, "1."},
        {-0.0000001, 'f', 6, "0."},
        {-0.0000009, 'f', 6, "-0.000001"},
        {1.5, 'f', 0, "1.5"},
        {3.14159265, 'f', 0, "3.141593"},
        {1.0 / 3, 'f', 2, "0.33"},
        {std::numeric_limits<double>::quiet_NaN(), 'f', 6, "NaN"},
        {std::numeric_limits<double>::infinity(), 'f', 6, "Infinity"},
        {-std::numeric_limits<double>::infinity(), 'f', 6, "-Infinity"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.expected, format(c.value, c.notation, c.precision)) << c.value << " p" << c.precision;
}

// Precision is clamped to 39, so 1/3 gives "0." and 39 digits, 41 characters.
TEST(FormatDouble, PrecisionAbove39BehavesAs39)
{
    EXPECT_EQ(format(1.0 / 3, 'f', 39), format(1.0 / 3, 'f', 100));
    EXPECT_EQ(41u, format(1.0 / 3, 'f', 100).size());  // "0." and 39 digits
}

// 'g' uses exponent form once the decimal exponent reaches the precision or drops below -4.
// 1234567 at precision 3 has exponent 6, so it gives "1.23e+06". 0.000123 has exponent -4, so it
// stays fixed with 6 significant digits, "0.000123000". Precision 0 counts as 1, and 2.5 rounds up
// to "3".
TEST(FormatDouble, ExponentAndGeneralNotation)
{
    const FormatCase cases[] = {
        {1234.5, 'e', 2, "1.23e+03"},
        {1234.5, 'E', 3, "1.235E+03"},
        {0.00012, 'e', 1, "1.2e-04"},
        {0.0, 'e', 2, "0.00e+00"},
        {9.99, 'e', 1, "1.0e+01"},
        {5.0, 'e', 6, "5.000000e+00"},
        {-1e-300, 'e', 2, "-1.00e-300"},
        {123.0, 'g', 6, "123"},
        {0.5, 'g', 6, "0.5"},
        // Fixed form of general notation keeps the digits it produced.
        {0.000123, 'g', 6, "0.000123000"},
        {0.25, 'g', 6, "0.25"},
        {1234567.0, 'g', 3, "1.23e+06"},
        {1e6, 'G', 3, "1E+06"},
        {0.00001, 'g', 6, "1e-05"},
        {123.7, 'g', 3, "124"},
        {2.5, 'g', 0, "3"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.expected, format(c.value, c.notation, c.precision)) << c.value << " " << c.notation;
}

// An unknown notation returns 0 and does not write to the buffer at all, not even a terminator.
TEST(FormatDouble, UnknownNotationWritesNothing)
{
    char buffer[8] = "keep";
    EXPECT_EQ(0, QVS::formatDouble(buffer, 1.5, 'x', 8, 6));
    EXPECT_STREQ("keep", buffer);
}

// Capacity counts the terminator. A text that does not fit gives length 0 and an empty string, not
// a truncated one: -1e50 needs a sign and 51 digits, more than 50 cells.
TEST(FormatDouble, HonoursCapacityAndFitsAnyDoubleInTheAdvertisedBuffer)
{
    // "1.5" needs 4 cells with its terminator.
    EXPECT_EQ("1.5", format(1.5, 'f', 6, 4));
    EXPECT_EQ("", format(1.5, 'f', 6, 3));
    EXPECT_EQ("", format(-1e50, 'f', 6, 50));
    // The largest finite values and the smallest fractions at full precision.
    const double extremes[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::denorm_min(), -0.1234567890123};
    for (double v : extremes) {
        for (char notation : {'f', 'e', 'g'}) {
            std::string text = format(v, notation, 39);
            EXPECT_FALSE(text.empty()) << v << notation;
        }
    }
    // DBL_MAX in fixed notation is its 309 whole digits (MAX_WHOLE_DIGITS) with no point or
    // fraction.
    std::string maxText = format(std::numeric_limits<double>::max());
    EXPECT_EQ(309u, maxText.size());
    EXPECT_EQ('1', maxText[0]);
}

struct ParseCase {
    const char* text;
    double expected;
    size_t consumed;
};

// consumed counts leading blanks and every character taken as part of the number. A trailing 'e',
// or 'e' with a sign but no digits, still counts ("-5e" consumes 3). ".e5" stops after the point.
TEST(ParseDouble, ReadsAndStopsWhereTheTextEnds)
{
    const ParseCase cases[] = {
        {"  -12.5e2xyz", -1250, 9},
        {"\t+3", 3, 3},
        {"abc", 0, 0},
        {".e5", 0, 1},
        {"-.", 0, 2},
        {"-5e", -5, 3},
        {"7e+", 7, 3},
        // Digit by digit: 3 x 0.1, one bit above the nearest double to 0.3.
        {"0.3", 0.30000000000000004, 3},
        {"1.5E-1", 0.15000000000000002, 6},
        {"", 0, 0},
        {".25", 0.25, 3},
    };
    for (const ParseCase& c : cases) {
        const char* end = nullptr;
        double value = QVS::parseDouble(c.text, &end);
        EXPECT_EQ(c.expected, value) << c.text;
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.text)) << c.text;
    }
    // The end pointer is optional.
    EXPECT_EQ(42.0, QVS::parseDouble("42"));
}

// An exponent of any length is consumed whole: end stops at the terminator and the result is 0 or
// infinity. A zero mantissa stays 0 even with the largest exponent.
TEST(ParseDouble, HugeExponentsSaturateQuickly)
{
    const char* end = nullptr;
    EXPECT_EQ(0.0, QVS::parseDouble("1e-99999999999999999999", &end));
    EXPECT_EQ('\0', *end);
    EXPECT_TRUE(std::isinf(QVS::parseDouble("1e99999999999999999999")));
    EXPECT_TRUE(std::isinf(QVS::parseDouble("-1e2147483647")));
    EXPECT_EQ(0.0, QVS::parseDouble("0e2147483647"));
}

// The range [begin, end) bounds the read for both char and char16_t text. A sign must be followed
// directly by a digit. Values past int32 clamp to INT32_MAX or INT32_MIN.
TEST(ParseInt32, ReadsAsAtoiDoesWithinTheRangeAndSaturates)
{
    const struct {
        const char* text;
        size_t length;  // what the range covers
        int32_t expected;
    } cases[] = {
        {" \t\n\v\f\r-42x", 11, -42},
        {"+7", 2, 7},
        {"12345", 3, 123},  // the range ends before the text does
        {"- 5", 3, 0},
        {"abc", 3, 0},
        {"", 0, 0},
        {"2147483647", 10, INT32_MAX},
        {"2147483648", 10, INT32_MAX},
        {"-2147483648", 11, INT32_MIN},
        {"-99999999999999999999999", 24, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, QVS::parseInt32(c.text, c.text + c.length)) << c.text;
        // Each byte is widened to one char16_t, so both forms must give the same result.
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(c.expected, QVS::parseInt32(wide.data(), wide.data() + c.length)) << c.text;
    }
    // Wide units above the byte range are neither blanks nor digits.
    const char16_t odd[] = u"\u0130" "5";
    // If the unit were cut to its low byte it would read as '0', and the text as 5; the expected 0
    // shows the unit ends the number.
    EXPECT_EQ(0, QVS::parseInt32(odd, odd + 2));
}

TEST(NumberText, RoundTripsTheValuesAttributesCarry)
{
    // Each value has a short, exact decimal form, so the default 'f' precision reads back bit for
    // bit.
    const double values[] = {0.0, 1.5, -2.25, 100.0, 0.125, 12345.5, -0.5};
    for (double v : values) {
        std::string text = format(v);
        EXPECT_EQ(v, QVS::parseDouble(text.c_str())) << text;
    }
}

}  // namespace

namespace {

// The state advances by a 64-bit multiply-add each round, and its bits are copied into a double.
// This covers NaNs, infinities and subnormals as well as ordinary values.
TEST(NumberText, AnyBitPatternFitsTheAdvertisedBufferAndReadsBack)
{
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        double value;
        std::memcpy(&value, &state, sizeof value);
        for (char notation : {'f', 'e', 'g'}) {
            char buffer[QVS::DOUBLE_TEXT_CAPACITY];
            // The buffer is exactly DOUBLE_TEXT_CAPACITY with the largest effective precision, so
            // any double must fit the advertised size.
            int32_t length = QVS::formatDouble(buffer, value, notation, sizeof buffer, 39);
            ASSERT_GT(length, 0) << value;
            ASSERT_EQ(static_cast<size_t>(length), std::strlen(buffer));
            // Zero is excluded because the tolerance, relative to the value, would be 0.
            if (notation == 'e' && std::isfinite(value) && value != 0) {
                // 40 significant digits: the text reads back within the
                // error of the repeated multiplications.
                double back = QVS::parseDouble(buffer);
                ASSERT_NEAR(value, back, std::fabs(value) * 1e-12) << buffer;
            }
        }
    }
}

}  // namespace
