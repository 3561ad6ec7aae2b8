/*
 * Converts between calendar dates held as Julian day numbers, broken-down std::tm fields and
 * 32-bit second counts from the epoch day. toJulianDay and fromJulianDay are the two core
 * conversions, and the field accessors decode through fromJulianDay. toTime and toFields apply a
 * zone's raw or daylight offset, consulting the zone's daylight test on local fields in both
 * directions. Zero stands for an unset date or time on input and output.
 */
#include "util/Calendar.h"

#include <ctime>

#include "util/Timezone.h"

namespace QVS {
namespace Calendar {

namespace {

const int32_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr uint32_t kDayBeforeEpoch = kEpochJulianDay - 1;

struct YMD {
    int32_t year, month, day;
};

// Inverse of toJulianDay on a March-based year. Example: JDN 2415386 gives c 19, r 1224, y 0, d
// 1535, month index 10 and day 1; an index above 9 means January or February of the next year, so
// 1901-01-01.
YMD fromJulianDay(uint32_t jdn)
{
    uint32_t c = (4 * jdn - 6884477) / 146097;
    uint32_t r = (4 * jdn - 146097 * c - 6884477) & ~3u;
    uint32_t y = (r + 3) / 1461;
    uint32_t d = ((r - 1461 * y + 7) / 4) * 5;
    int32_t monthIndex = static_cast<int32_t>((d - 3) / 153);
    YMD out;
    out.day = static_cast<int32_t>(((d - 3) % 153 + 5) / 5);
    out.year = static_cast<int32_t>(100 * c + y);
    if (monthIndex > 9) {
        out.month = monthIndex - 9;
        out.year += 1;
    } else {
        out.month = monthIndex + 3;
    }
    return out;
}

// Local broken-down time of t with the offset o (seconds west).
std::tm localWith(uint32_t t, int32_t o)
{
    uint32_t uo = static_cast<uint32_t>(o);
    uint32_t date;
    uint32_t clock;
    // When t is smaller than the offset taken as unsigned (a west offset near the epoch, or a
    // negative offset, which as unsigned exceeds most t), a day is added before dividing and taken
    // off the date so the subtraction stays above zero. Example: t 0, o 3600 gives u 82800, the
    // day before the epoch at 23:00.
    if (t < uo) {
        uint32_t u = t - uo + 86400u;
        date = u / 86400u + kEpochJulianDay - 1;
        clock = u % 86400u;
    } else {
        date = (t - uo) / 86400u + kEpochJulianDay;
        clock = (t - uo) % 86400u;
    }
    std::tm f = fieldsOf(date);
    f.tm_hour = static_cast<int>(clock / 3600);
    f.tm_min = static_cast<int>(clock % 3600 / 60);
    f.tm_sec = static_cast<int>(clock % 60);
    // The offset is already applied here, so the fields are marked as not daylight; toFields sets
    // the flag itself.
    f.tm_isdst = 0;
    return f;
}

}  // namespace

bool isLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t toJulianDay(int32_t month, int32_t day, int32_t year)
{
    if (day < 1 || month < 1 || month > 12)
        return 0;
    // A year below 100 means 19xx, so 5 becomes 1905.
    if (year < 100)
        year += 1900;
    int32_t length = kMonthLength[month - 1];
    if (month == 2 && isLeapYear(year))
        length = 29;
    if (day > length)
        return 0;
    // January and February count as months 13 and 14 of the previous year, putting the leap day at
    // the year's end. Example: 1901-01-01 gives y 1900, m 13 and 693960 + 1 + 306 + 0 + 1721119 =
    // 2415386.
    uint32_t y = static_cast<uint32_t>(month <= 2 ? year - 1 : year);
    uint32_t m = static_cast<uint32_t>(month <= 2 ? month + 12 : month);
    uint32_t jdn = (y / 100) * 146097 / 4 + static_cast<uint32_t>(day) + (153 * m - 457) / 5 +
                   ((y % 100) * 1461) / 4 + 1721119;
    // The round trip through fromJulianDay must give back the requested year, or the date is
    // refused with 0.
    if (fromJulianDay(jdn).year != year)
        return 0;
    return jdn;
}

uint32_t makeDate(int32_t day, int32_t month, int32_t year)
{
    return toJulianDay(month, day, year);
}

uint32_t dateOf(const std::tm& t)
{
    return toJulianDay(t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
}

uint32_t today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dateOf(local);
}

int32_t dayOf(uint32_t jdn) { return fromJulianDay(jdn).day; }
int32_t monthOf(uint32_t jdn) { return fromJulianDay(jdn).month; }
int32_t yearOf(uint32_t jdn) { return fromJulianDay(jdn).year; }

int32_t dayOfWeek(uint32_t jdn)
{
    // JDN modulo 7 is 0 on a Monday, so 2415386 (remainder 1) gives 2, Tuesday.
    return static_cast<int32_t>(jdn % 7) + 1;
}

std::tm fieldsOf(uint32_t jdn)
{
    std::tm f{};
    if (jdn == 0) {
        setUnset(f);
        return f;
    }
    YMD d = fromJulianDay(jdn);
    f.tm_mday = d.day;
    f.tm_mon = d.month - 1;
    f.tm_year = d.year - 1900;
    // tm_wday counts from Sunday as 0, so the Monday-based number is shifted by one: 2415386 gives
    // 2.
    f.tm_wday = static_cast<int>(((jdn % 7) + 1) % 7);
    // Day of the year counted from 0; past February a leap year adds one.
    int32_t yday = d.day + (d.month >= 1 && d.month <= 12 ? kDaysBefore[d.month - 1] : 0) - 1;
    if (d.month > 2 && isLeapYear(d.year))
        yday += 1;
    f.tm_yday = yday;
    f.tm_hour = f.tm_min = f.tm_sec = 0;
    f.tm_isdst = -1;
    return f;
}

uint32_t toTime(uint32_t jdn, int32_t hour, int32_t minute, int32_t second, const Timezone& zone)
{
    // Days before the one preceding the epoch give 0; that day itself gets a negative day part
    // that wraps modulo 2^32.
    if (jdn == 0 || jdn < kDayBeforeEpoch)
        return 0;
    uint32_t seconds = static_cast<uint32_t>(hour) * 3600u + static_cast<uint32_t>(minute) * 60u +
                       static_cast<uint32_t>(second);
    uint32_t dayPart = jdn == kDayBeforeEpoch ? static_cast<uint32_t>(-86400) : (jdn - kEpochJulianDay) * 86400u;
    if (zone.useDaylightTime()) {
        std::tm local = fieldsOf(jdn);
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = second;
        // When the local fields fall in daylight time, the daylight offset is used, and the result
        // is kept only if reading it back with that offset is still daylight time; otherwise 0.
        if (zone.inDaylightTime(local)) {
            uint32_t result = seconds + static_cast<uint32_t>(zone.getDaylightOffset()) + dayPart;
            return zone.inDaylightTime(localWith(result, zone.getDaylightOffset())) ? result : 0;
        }
    }
    return seconds + static_cast<uint32_t>(zone.getRawOffset()) + dayPart;
}

uint32_t todayAt(int32_t hour, int32_t minute, int32_t second, const Timezone& zone)
{
    return toTime(today(), hour, minute, second, zone);
}

std::tm toFields(uint32_t time, const Timezone& zone)
{
    if (time == 0) {
        std::tm f{};
        setUnset(f);
        return f;
    }
    std::tm standard = localWith(time, zone.getRawOffset());
    // Standard fields come first; daylight fields win only when both the standard and the daylight
    // reading lie in daylight time.
    if (!zone.useDaylightTime() || !zone.inDaylightTime(standard))
        return standard;
    std::tm daylight = localWith(time, zone.getDaylightOffset());
    if (!zone.inDaylightTime(daylight))
        return standard;
    daylight.tm_isdst = 1;
    return daylight;
}

uint32_t timeToDate(uint32_t time, const Timezone& zone)
{
    return dateOf(toFields(time, zone));
}

int32_t hourOf(uint32_t time, const Timezone& zone) { return toFields(time, zone).tm_hour; }
int32_t minuteOf(uint32_t time, const Timezone& zone) { return toFields(time, zone).tm_min; }

int32_t secondOf(uint32_t time)
{
    // 86400 and 3600 are multiples of 60, so this equals time % 60 and needs no zone.
    return static_cast<int32_t>(time % 86400u % 3600u % 60u);
}

}  // namespace Calendar
}  // namespace QVS
