#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

const std::string kMaxDigits =
    "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781"
    "7154045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586"
    "8508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";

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

TEST(FormatDouble, PrecisionAbove39BehavesAs39)
{
    EXPECT_EQ(format(1.0 / 3, 'f', 39), format(1.0 / 3, 'f', 100));
    EXPECT_EQ(41u, format(1.0 / 3, 'f', 100).size());  // "0." and 39 digits
}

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

TEST(FormatDouble, UnknownNotationWritesNothing)
{
    char buffer[8] = "keep";
    EXPECT_EQ(0, QVS::formatDouble(buffer, 1.5, 'x', 8, 6));
    EXPECT_STREQ("keep", buffer);
}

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
    EXPECT_EQ(kMaxDigits, format(std::numeric_limits<double>::max()));
}

// Every digit of a whole double, as written in full by the XML writer.
TEST(FormatDouble, WholePartsAreWrittenExactlyHoweverLarge)
{
    const FormatCase cases[] = {
        // Where a loop of divisions by ten in double arithmetic drifted.
        {1536042563308357.0, 'f', 6, "1536042563308357"},
        {9007199254740994.0, 'f', 6, "9007199254740994"},
        {1e23, 'f', 6, "99999999999999991611392"},
        {1e31, 'f', 6, "9999999999999999635896294965248"},
        {-1.5e40, 'f', 6, "-15000000000000001060141952447820087689216"},
        {1099511627776.1235, 'f', 6, "1099511627776.123535"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.expected, format(c.value, c.notation, c.precision)) << c.value;
}

struct ParseCase {
    const char* text;
    double expected;
    size_t consumed;
};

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
        {"", 0, 0},
        {".25", 0.25, 3},
    };
    for (const ParseCase& c : cases) {
        const char* end = nullptr;
        double value = QVS::parseDouble(c.text, &end);
        EXPECT_EQ(c.expected, value) << c.text;
        EXPECT_EQ(c.consumed, static_cast<size_t>(end - c.text)) << c.text;
    }
    EXPECT_EQ(42.0, QVS::parseDouble("42"));
}

TEST(ParseDouble, WholeNumbersOfAnyLengthReadAsTheNearestDouble)
{
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        {"9007199254740993", 9007199254740992.0},   // halfway: to the even neighbour
        {"9007199254740995", 9007199254740996.0},
        {"9999999999999999635896294965248", 1e31},
        {"-15000000000000001060141952447820087689216", -1.5e40},
        {"0000000000000000000000000000000000000000042", 42},
        {kMaxDigits, std::numeric_limits<double>::max()},
        {kMaxDigits + ".5", std::numeric_limits<double>::max()},
        {"1" + std::string(309, '0'), std::numeric_limits<double>::infinity()},
        // A large whole part takes its fraction in one addition.
        {"1099511627776.123457", 1099511627776.123457},
        {"-4503599627370495.5", -4503599627370495.5},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(c.expected, QVS::parseDouble(c.text.c_str(), &end)) << c.text.substr(0, 40);
        EXPECT_EQ(c.text.size(), static_cast<size_t>(end - c.text.c_str()));
    }
}

// Halfway between two neighbouring doubles: 1e300 and the one above it; the
// one below DBL_MAX and DBL_MAX. Both lower neighbours are even.
const std::string kAbove1e300Halfway =
    "1000000000000000126855605679093573388607593488603187161478864198481525410777501161583404233100666541"
    "3021201686407014076668787127450090830983740544620319923723899162560463070928863722561677817871936894"
    "4494985764345704090815653950118346208808667414690243420580625296099344037094217939202805372684127436"
    "8";
const std::string kBelowMaxHalfway =
    "1797693134862315608353258760581052985162070023416521662616611746258695532672923265745300992879465492"
    "4675063149033587701752208710592698796290627760473556921329019091915239418047621712533496094635638726"
    "1286640198029037799514183602981511756283727771403830521483963923935633133642802139091669457927874464"
    "075218944";

// From 2^53 on, neighbouring doubles lie two or more apart and a fraction
// only decides a whole part that lies exactly halfway: the whole text is
// rounded once, to the nearest double, ties to even. Expected values are the
// compiler's own (correctly rounded) reading of the same decimal text.
TEST(ParseDouble, LargeWholePartsAndTheirFractionRoundOnce)
{
    const struct {
        std::string text;
        double expected;
    } cases[] = {
        // 2^53 to 2^54, two apart: ...993 is halfway between ...992 and ...994.
        {"9007199254740993.5", 9007199254740994.0},
        {"-9007199254740993.5", -9007199254740994.0},
        {"9007199254740993.000", 9007199254740992.0},  // an exact tie still
        {"9007199254740993.0000000000000000000000000000001", 9007199254740994.0},
        {"9007199254740993." + std::string(100000, '0') + "1", 9007199254740994.0},
        {"9007199254740992.99999999999999999999", 9007199254740992.0},
        {"9007199254740994.99999999999999999999", 9007199254740994.0},
        {"9007199254740995.5", 9007199254740996.0},
        {"0009007199254740993.5", 9007199254740994.0},
        {"9007199254740993.5e0", 9007199254740994.0},
        // 2^54 on, four apart.
        {"18014398509481986.5", 18014398509481988.0},
        {"18014398509481986", 18014398509481984.0},
        {"18014398509481985.9", 18014398509481984.0},
        {"18014398509481990.25", 18014398509481992.0},
        // 2^63 (nineteen digits) and 2^64 (twenty): 2048 and 4096 apart.
        {"9223372036854776832", 9223372036854775808.0},
        {"9223372036854776832.5", 9223372036854777856.0},
        {"9223372036854776831.99999", 9223372036854775808.0},
        {"18446744073709553664", 18446744073709551616.0},
        {"18446744073709553664.1", 18446744073709555712.0},
        {"18446744073709553663.9", 18446744073709551616.0},
        // Hundreds of digits.
        {kAbove1e300Halfway, 1e300},
        {kAbove1e300Halfway + ".5", 1.0000000000000002e300},
        {kBelowMaxHalfway, 1.7976931348623155e308},
        {kBelowMaxHalfway + ".0001", std::numeric_limits<double>::max()},
        // Below 2^53 the fraction is added as before.
        {"9007199254740991.5", 9007199254740992.0},
    };
    for (const auto& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(c.expected, QVS::parseDouble(c.text.c_str(), &end)) << c.text.substr(0, 48);
        EXPECT_EQ(c.text.size(), static_cast<size_t>(end - c.text.c_str()));
    }
}

// Drawn whole parts from 2^53 to 2^64, halfway points and their neighbours,
// each with no fraction, a fraction of zeros or one of drawn digits, read as
// the C library reads them.
TEST(ParseDouble, LargeWholePartsWithFractionsReadAsStrtodDoes)
{
    uint64_t state = 0x853C49E6748FEA9Bu;
    auto next = [&state] {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 11;  // 53 bits
    };
    for (int i = 0; i < 20000; ++i) {
        // (2m + 1) x 2^(k-1) lies halfway between m x 2^k and (m + 1) x 2^k.
        const uint64_t mantissa = (uint64_t(1) << 52) | (next() & ((uint64_t(1) << 52) - 1));
        const int k = 1 + static_cast<int>(next() % 11);
        const uint64_t halfway = (2 * mantissa + 1) << (k - 1);
        const uint64_t whole = halfway + (next() % 3) - 1;
        std::string text = std::to_string(whole);
        switch (next() % 3) {
        case 0: break;
        case 1: text += "." + std::string(1 + next() % 20, '0'); break;
        default:
            text += '.';
            for (uint64_t n = 1 + next() % 30; n > 0; --n)
                text += static_cast<char>('0' + next() % 10);
        }
        char* oracleEnd = nullptr;
        const double expected = std::strtod(text.c_str(), &oracleEnd);
        ASSERT_EQ('\0', *oracleEnd) << text;  // read in the C locale
        ASSERT_EQ(expected, QVS::parseDouble(text.c_str())) << text;
    }
}

// Below 2^53 the fraction is added digit by digit, and an exponent is applied
// after the digits, one rounded multiplication by 10 or by 0.1 per unit: so
// stored documents were read, and their values must stay. The expected values
// are the results of those steps, worked out once apart from the code, in
// exact fractions rounded to a double at each step; the C library's reading
// (strtod, in the C locale the tests run in) shows which rows are not the
// nearest double to their text.
TEST(ParseDouble, ReadsByItsStepsNotAlwaysAsTheNearestDouble)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::string beyondTheDoubles = "1" + std::string(100000, '0');
    const struct {
        std::string text;
        double value;
        bool nearest;  // whether that is the nearest double to the text
    } cases[] = {
        // 3 x 0.1, one bit above the nearest double to 0.3.
        {"0.3", 0.30000000000000004, false},
        {"1.5E-1", 0.15000000000000002, false},
        // The digits round once, to ...994. The double 0.1 is a little more
        // than a tenth: the exact product, ...099.45, lies past the halfway
        // point ...099.4375 and rounds to ...099.5, while the text's own
        // value, ...099.35, is nearest ...099.375.
        {"9007199254740993.5e-1", 900719925474099.5, false},
        {"9e304", 8.999999999999998e304, false},
        {"1e31", 9.999999999999999e30, false},
        {"1.5e40", 1.4999999999999996e40, false},
        {"1e300", 1.0000000000000002e300, false},
        {"-1.7976931348623157e308", -1.7976931348623145e308, false},
        // Digits beyond the doubles are infinite before the exponent comes.
        {beyondTheDoubles + "e-100000", infinity, false},
        // Every step exact: the nearest double.
        {"1e22", 1e22, true},
    };
    for (const auto& c : cases) {
        const std::string shown = c.text.substr(0, 48);
        const char* end = nullptr;
        EXPECT_EQ(c.value, QVS::parseDouble(c.text.c_str(), &end)) << shown;
        EXPECT_EQ(c.text.size(), static_cast<size_t>(end - c.text.c_str())) << shown;
        EXPECT_EQ(c.nearest, c.value == std::strtod(c.text.c_str(), nullptr)) << shown;
    }
}

TEST(ParseDouble, HugeExponentsSaturateQuickly)
{
    const char* end = nullptr;
    EXPECT_EQ(0.0, QVS::parseDouble("1e-99999999999999999999", &end));
    EXPECT_EQ('\0', *end);
    EXPECT_TRUE(std::isinf(QVS::parseDouble("1e99999999999999999999")));
    EXPECT_TRUE(std::isinf(QVS::parseDouble("-1e2147483647")));
    EXPECT_EQ(0.0, QVS::parseDouble("0e2147483647"));
}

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
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(c.expected, QVS::parseInt32(wide.data(), wide.data() + c.length)) << c.text;
    }
    // Wide units above the byte range are neither blanks nor digits.
    const char16_t odd[] = u"\u0130" "5";
    EXPECT_EQ(0, QVS::parseInt32(odd, odd + 2));
}

TEST(NumberText, RoundTripsTheValuesAttributesCarry)
{
    const double values[] = {0.0, 1.5, -2.25, 100.0, 0.125, 12345.5, -0.5};
    for (double v : values) {
        std::string text = format(v);
        EXPECT_EQ(v, QVS::parseDouble(text.c_str())) << text;
    }
}

}  // namespace

namespace {

// The writer's text (precision 6) reads back as a value whose text is the
// same number, and stays the same from then on; from 2^33 on, where six
// decimals tell neighbouring doubles apart, it reads back as the value itself.
void ExpectFixedTextReadsBack(double value)
{
    auto number = [](std::string text) {
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
        return text == "-0" ? std::string("0") : text;
    };
    const std::string written = format(value);
    const double back = QVS::parseDouble(written.c_str());
    const std::string again = format(back);
    ASSERT_EQ(number(written), number(again)) << written;
    ASSERT_EQ(again, format(QVS::parseDouble(again.c_str()))) << written;
    if (std::fabs(value) >= 0x1p33) {
        ASSERT_EQ(value, back) << written;
    }
}

TEST(NumberText, FixedTextOfEveryMagnitudeReadsBack)
{
    uint64_t state = 0x2545F4914F6CDD1Du;
    for (int exponent = -30; exponent <= 1023; ++exponent) {
        for (int i = 0; i < 64; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const double value = std::ldexp(1.0 + static_cast<double>(state >> 11) * 0x1p-53, exponent);
            ExpectFixedTextReadsBack((state & 1) != 0 ? -value : value);
        }
    }
}

TEST(NumberText, AnyBitPatternFitsTheAdvertisedBufferAndReadsBack)
{
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        double value;
        std::memcpy(&value, &state, sizeof value);
        for (char notation : {'f', 'e', 'g'}) {
            char buffer[QVS::DOUBLE_TEXT_CAPACITY];
            int32_t length = QVS::formatDouble(buffer, value, notation, sizeof buffer, 39);
            ASSERT_GT(length, 0) << value;
            ASSERT_EQ(static_cast<size_t>(length), std::strlen(buffer));
            if (notation == 'f' && std::isfinite(value))
                ExpectFixedTextReadsBack(value);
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
