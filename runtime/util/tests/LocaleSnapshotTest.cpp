/*
 * Checks LocaleSnapshot, the locale object built from a named C locale, on formatting and parsing
 * numbers, dates, times, lists and currency. Two shared snapshots serve most tests: plain "C", and
 * "C" with ',' grouping in threes set once. Tests that change conventions build their own
 * snapshot. Expected texts follow the "C" conventions, with printf-like precision for doubles,
 * strftime-like field letters for dates and lconv-style grouping strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/UserLocale.h"
#include "util/LocaleSnapshot.h"
#include "util/Timezone.h"

namespace {

QVS::LocaleSnapshot& cLocale() {
    static QVS::LocaleSnapshot locale("C");
    return locale;
}

// "C" conventions with a comma grouping of three.
QVS::LocaleSnapshot& grouped() {
    static QVS::LocaleSnapshot locale("C");
    // The comma-expression initialiser runs setNumericConventions only on the first call; the
    // grouping "\3" is a group size of three, repeated.
    static bool once = (locale.setNumericConventions(".", ",", "\3"), true);
    (void)once;
    return locale;
}

// Builds local fields for a date and time. mktime fills in the weekday and day of year, and then
// tm_isdst is set to 0 whatever mktime chose for the host zone.
std::tm fields(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    std::mktime(&t);  // weekday and day of year
    t.tm_isdst = 0;
    return t;
}

}  // namespace

TEST(LocaleSnapshot, DefaultIsTheCLocale) {
    QVS::Locale& d = QVS::Locale::getDefault();
    EXPECT_EQ(&d, &QVS::Locale::getDefault());
    // The default locale must be a LocaleSnapshot, or dynamic_cast on the reference throws
    // std::bad_cast.
    auto& snapshot = dynamic_cast<QVS::LocaleSnapshot&>(d);
    EXPECT_EQ(snapshot.getLocaleName(), "C");
    EXPECT_EQ(snapshot.getListSeparator(), u", ");
    EXPECT_EQ(snapshot.getDateOrder(), 1);  // month-day-year
}

TEST(LocaleSnapshot, FormatDouble) {
    struct Case {
        double value;
        int precision;
        int flags;
        const char* expected;
    };
    // Flag bit 1 keeps trailing zeros up to the precision. Without it they are dropped along with
    // a bare point, and a value that rounds to zero loses its minus sign, which flag 1 keeps
    // (-0.00).
    const Case cases[] = {
        {1234.5, 2, 0, "1234.5"},
        {2.0, 2, 0, "2"},
        {-0.001, 2, 0, "0"},
        {2.0, 2, 1, "2.00"},
        {-2.5, 2, 0, "-2.5"},
        {0.125, 0, 0, "0"},
        {-0.4, 0, 0, "0"},                   // no "-0" at precision 0 either
        {-0.001, 2, 1, "-0.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, 0, "NaN"},
        {std::numeric_limits<double>::infinity(), 2, 0, "Infinity"},
        {-std::numeric_limits<double>::infinity(), 2, 1, "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cLocale().formatDouble(c.value, c.precision, uint8_t(c.flags)), c.expected) << c.value;
    // Long texts are bounded, never written past a buffer.
    EXPECT_EQ(cLocale().formatDouble(1e300, 2, 0).size(), 301u);
    // 1e300 above prints its 301 integer digits with the ".00" dropped; here 1/3 is padded only to
    // the 256-digit cut, not to 400.
    EXPECT_EQ(cLocale().formatDouble(1.0 / 3, 400, 1).size(), 2u + 256u);  // fraction cut at 256 digits
}

TEST(LocaleSnapshot, FormatDoubleFollowsPrintfPrecision) {
    const double pointInMm = 1.0 / (72.0 / 25.4);
    const std::string exactTenth = "0.1000000000000000055511151231257827021181583404541015625";
    const std::string zeros256(256, '0');
    struct Case {
        double value;
        int32_t precision;
        int flags;
        std::string expected;
    };
    // At precision 20, the digits past the 16th come from the double's binary value, not from
    // 25.4/72. At 1074 places, 0.1 prints exactly in 55 fraction digits, and flag 1 pads those
    // with 201 zeros to the 256-digit cut.
    const Case cases[] = {
        {pointInMm, 20, 0, "0.3527777777777777457"},
        {pointInMm, -1, 0, "0.352778"},  // negative: as if none were given
        {pointInMm, INT32_MIN, 1, "0.352778"},
        {0.1, 1074, 0, exactTenth},
        // Huge precisions print only the digits a double has, quickly.
        {0.1, 1 << 30, 0, exactTenth},
        {0.1, INT32_MAX, 1, exactTenth + std::string(256 - (exactTenth.size() - 2), '0')},
        // The smallest subnormal: its 1074 digits start with 323 zeros, so the cut leaves zeros only.
        {std::numeric_limits<double>::denorm_min(), INT32_MAX, 0, "0." + zeros256},
        {-std::numeric_limits<double>::denorm_min(), 300, 1, "-0." + zeros256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cLocale().formatDouble(c.value, c.precision, uint8_t(c.flags)), c.expected) << c.precision;
}

TEST(LocaleSnapshot, Grouping) {
    // The sign stays outside the groups, and a number of three digits or fewer gets no separator.
    EXPECT_EQ(grouped().formatSigned(1234567), "1,234,567");
    EXPECT_EQ(grouped().formatSigned(-1234), "-1,234");
    EXPECT_EQ(grouped().formatSigned(-123), "-123");
    EXPECT_EQ(grouped().formatUnsigned(4294967295u), "4,294,967,295");
    EXPECT_EQ(grouped().formatUnsigned64(1000000000000ull), "1,000,000,000,000");
    EXPECT_EQ(grouped().formatDouble(-1234567.25, 2, 1), "-1,234,567.25");
    EXPECT_EQ(cLocale().formatSigned(1234567), "1234567");

    // In "\3\2" the last group has three digits and the rest repeat at two: 12,34,56,789.
    QVS::LocaleSnapshot indian("C");
    indian.setNumericConventions(".", ",", "\3\2");
    EXPECT_EQ(indian.formatSigned(123456789), "12,34,56,789");
}

TEST(LocaleSnapshot, ParseInt) {
    struct Case {
        const char* text;
        bool grouped;
        bool ok;
        int32_t value;
    };
    // The cases cover int32 range, signs and blanks, and grouping. After the first separator every
    // group must be exactly three digits, the first group at most three, and no separator may
    // trail.
    const Case cases[] = {
        {"2147483647", false, true, 2147483647},
        {"2147483648", false, false, 0},
        {"-2147483647", false, true, -2147483647},
        {"-0", false, false, 0},
        {"  + 12  ", false, true, 12},
        {"- 7", false, true, -7},
        {"", false, false, 0},
        {"12x", false, false, 0},
        {"1,234", false, false, 0},    // no grouping: any separator fails
        {"1,234", true, true, 1234},
        {"12,34", true, false, 0},
        {"1,234,567", true, true, 1234567},
        {"1234,567", true, false, 0},  // more digits left of the separator than a group
        {"1,234,", true, false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = -99;
        const QVS::LocaleSnapshot& locale = c.grouped ? grouped() : cLocale();
        EXPECT_EQ(locale.parseInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;  // untouched on failure
    }
    QVS::LocaleSnapshot blank("C");
    blank.setNumericConventions(".", " ", "\3");
    int32_t value = 0;
    // With a blank separator, a trailing blank reads as white space, whereas a trailing comma
    // fails above.
    EXPECT_TRUE(blank.parseInt("1 234 ", value));
    EXPECT_EQ(value, 1234);
}

TEST(LocaleSnapshot, ParseDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"1.5", true, 1.5}, {" -2.25e2 ", true, -225}, {".5", true, 0.5}, {"5.", true, 5},
        {".", false, 0},    {"1e", false, 0},          {"1,000.5", true, 1000.5}, {"abc", false, 0},
    };
    for (const Case& c : cases) {
        double value = -99;
        EXPECT_EQ(grouped().parseDouble(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    double value = 0;
    // A text of 300 digits is rejected.
    EXPECT_FALSE(cLocale().parseDouble(std::string(300, '1'), value));
}

TEST(LocaleSnapshot, ListsUseTheSeparatorAndPrecision) {
    QVS::LocaleSnapshot locale("C");
    // By default each value gets two decimals and the separator is ", ".
    EXPECT_EQ(locale.formatList({1, 2.5}), u"1.00, 2.50");
    EXPECT_EQ(locale.formatList({}), u"");
    locale.setListPrecision(1);
    locale.setListSeparator(u"; ");
    EXPECT_EQ(locale.formatList({1, 2.5}), u"1.0; 2.5");
}

TEST(LocaleSnapshot, MeasurementComesFromTheUserSetting) {
    // The setting is read when a snapshot is built, so the two snapshots keep 1 and 0 after the
    // override goes back to -1.
    QVPlatform::setUserMeasurementOverride(1);
    QVS::LocaleSnapshot us("C");
    QVPlatform::setUserMeasurementOverride(0);
    QVS::LocaleSnapshot metric("C");
    QVPlatform::setUserMeasurementOverride(-1);
    EXPECT_EQ(us.usesUSMeasurement(), 1);
    EXPECT_EQ(metric.usesUSMeasurement(), 0);
}

TEST(LocaleSnapshot, ParseTime) {
    struct Case {
        const char* text;
        bool ok;
        int h, m, s;
    };
    // 12 AM is hour 0 and 12 PM stays 12, and pm may be lower case. An hour above 12 with a
    // meridian fails, as do 24:00, minute 60, a lone number and four fields.
    const Case cases[] = {
        {"12:30 AM", true, 0, 30, 0}, {"13:00 PM", false, 0, 0, 0}, {"7:05:09 pm", true, 19, 5, 9},
        {"23:59:59", true, 23, 59, 59}, {"24:00", false, 0, 0, 0},  {"12:60", false, 0, 0, 0},
        {"7", false, 0, 0, 0},          {"1:2:3:4", false, 0, 0, 0}, {"12:30 pm", true, 12, 30, 0},
    };
    for (const Case& c : cases) {
        std::tm t{};
        EXPECT_EQ(cLocale().parseTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec, c.h * 10000 + c.m * 100 + c.s) << c.text;
        }
    }
}

TEST(LocaleSnapshot, ParseDateMonthAndWeekday) {
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    };
    // The two-digit year 90 is 1990. February 29 must fall in a leap year, and extra or missing
    // parts fail.
    const Case cases[] = {
        {"11/30/90", true, 1990, 11, 30},  {"2/29/2000", true, 2000, 2, 29}, {"2/29/1900", false, 0, 0, 0},
        {"13/1/2000", false, 0, 0, 0},     {"30 November 1990", true, 1990, 11, 30},
        {"11/30/90 5", false, 0, 0, 0},    {"11/30", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::tm t{};
        EXPECT_EQ(cLocale().parseDate(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.tm_year + 1900, c.y) << c.text;
            EXPECT_EQ(t.tm_mon + 1, c.m) << c.text;
            EXPECT_EQ(t.tm_mday, c.d) << c.text;
        }
    }
    // Names match without regard to case or surrounding blanks and may be abbreviated. Weekdays
    // run from Monday 1 to Sunday 7, and 0 means no match.
    EXPECT_EQ(cLocale().parseMonth("  feb "), 2);
    EXPECT_EQ(cLocale().parseMonth("December"), 12);
    EXPECT_EQ(cLocale().parseMonth("Smarch"), 0);
    EXPECT_EQ(cLocale().parseWeekday("sun"), 7);
    EXPECT_EQ(cLocale().parseWeekday("Monday"), 1);
    EXPECT_EQ(cLocale().parseWeekday("x"), 0);
}

TEST(LocaleSnapshot, DateFields) {
    QVS::TimezoneSimple zone(nullptr, -3600, "CET", "CEST");
    const std::tm t = fields(1990, 11, 30, 22, 54, 56);
    const QVS::LocaleSnapshot& c = cLocale();
    EXPECT_EQ(c.formatDateField(t, 'X', zone), "22:54:56");
    EXPECT_EQ(c.formatDateField(t, 'x', zone), "11/30/90");
    EXPECT_EQ(c.formatDateField(t, 'A', zone), "Friday");
    EXPECT_EQ(c.formatDateField(t, 'b', zone), "Nov");
    EXPECT_EQ(c.formatDateField(t, 'p', zone), "PM");
    EXPECT_EQ(c.formatDateField(t, 'I', zone), "10");
    EXPECT_EQ(c.formatDateField(t, 'j', zone), "334");
    EXPECT_EQ(c.formatDateField(t, 'Z', zone), "CET");
    EXPECT_EQ(c.formatDateField(t, 'z', zone), "-0100");  // seconds west, as stored
    // A letter with no field gives an empty text.
    EXPECT_EQ(c.formatDateField(t, 'q', zone), "");
    const std::tm later = fields(2004, 1, 5, 3, 4, 5);
    EXPECT_EQ(c.formatDateField(later, 'x', zone), "01/05/04");
    EXPECT_EQ(c.formatDateField(later, 'I', zone), "03");
    EXPECT_EQ(c.formatDateField(later, 'c', zone), "Mon Jan  5 03:04:05 2004");  // blank-padded day
    // ISO weeks around the turn of a year.
    EXPECT_EQ(c.formatDateField(fields(2005, 1, 1, 0, 0, 0), 'V', zone), "53");
    // 2008-12-29, a Monday, opens ISO week 1 of 2009, while 2005-01-01 above is a Saturday still
    // in week 53 of 2004.
    EXPECT_EQ(c.formatDateField(fields(2008, 12, 29, 0, 0, 0), 'V', zone), "01");
    EXPECT_EQ(c.formatDateField(fields(2009, 12, 31, 0, 0, 0), 'V', zone), "53");
    // An unset time (every field at its minimum) renders without faults.
    std::tm unset;
    QVS::setUnset(unset);
    for (char field : std::string("AaBbpZzXxcYyjSMIHmdUWwV")) c.formatDateField(unset, field, zone);
    // The weekday name of unset fields is empty.
    EXPECT_EQ(c.formatDateField(unset, 'A', zone), "");
}

TEST(LocaleSnapshot, Currency) {
    // The C locale has no symbol and no fraction digits.
    // Its flags are all CHAR_MAX: symbol before, separated by a blank.
    EXPECT_EQ(cLocale().formatCurrency(1234, 1), " 1234");
    double value = 0;
    // Parentheses read as a negative amount, and an unmatched one fails.
    EXPECT_TRUE(cLocale().parseCurrency(" (12) ", value, 1));
    EXPECT_EQ(value, -12);
    EXPECT_TRUE(cLocale().parseCurrency("-5", value, 1));
    EXPECT_EQ(value, -5);
    EXPECT_FALSE(cLocale().parseCurrency("5", value, 0));
    EXPECT_FALSE(cLocale().parseCurrency("(5", value, 1));
    EXPECT_FALSE(cLocale().parseCurrency("5.5", value, 1));  // the C locale takes no decimals
}
