/*
 * Checks the Calendar conversions between dates, Julian day numbers, unsigned 32-bit times and
 * std::tm fields, and the TimezoneSimple daylight rules they consult. Julian day 0 stands for an
 * invalid or unset date. Times count seconds from 1901-01-01 00:00 UTC, and zone offsets are
 * seconds west of UTC. The last test changes TZ and then restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "util/Calendar.h"
#include "util/Timezone.h"

using namespace QVS;

namespace {

std::tm date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    std::tm t = Calendar::fieldsOf(Calendar::toJulianDay(m, d, y));
    t.tm_hour = hh;
    t.tm_min = mm;
    t.tm_sec = ss;
    return t;
}

}  // namespace

TEST(CalendarTest, JulianDayNumbers)
{
    // Expected day number 0 marks a date that does not exist: month 0 or 13, day 0, April 31, or
    // February 29 in 1900 or 2017.
    struct Case {
        int month, day, year;
        uint32_t jdn;
    } cases[] = {
        {1, 1, 1901, 2415386}, {12, 31, 1900, 2415385}, {1, 1, 1970, 2440588}, {2, 29, 1900, 0},
        {2, 29, 2000, 2451604}, {13, 1, 2000, 0},       {0, 1, 2000, 0},       {4, 31, 2000, 0},
        {1, 0, 2000, 0},        {12, 31, 99, 2451544},  {2, 29, 2016, 2457448}, {2, 29, 2017, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Calendar::toJulianDay(c.month, c.day, c.year), c.jdn) << c.year << "-" << c.month << "-" << c.day;
        if (c.jdn != 0) {
            // A year below 100 means 19xx, so 12/31/99 gives 2451544, the same number makeDate
            // gives for 1999.
            int year = c.year < 100 ? c.year + 1900 : c.year;
            EXPECT_EQ(Calendar::yearOf(c.jdn), year);
            EXPECT_EQ(Calendar::monthOf(c.jdn), c.month);
            EXPECT_EQ(Calendar::dayOf(c.jdn), c.day);
        }
    }
    EXPECT_EQ(Calendar::makeDate(31, 12, 1999), 2451544u);
    EXPECT_EQ(Calendar::dayOfWeek(2440588), 4);  // a Thursday
    EXPECT_TRUE(Calendar::isLeapYear(2000));
    EXPECT_FALSE(Calendar::isLeapYear(1900));
}

TEST(CalendarTest, FieldsOfDate)
{
    std::tm f = Calendar::fieldsOf(Calendar::toJulianDay(3, 1, 2016));
    EXPECT_EQ(f.tm_year, 116);
    EXPECT_EQ(f.tm_mon, 2);
    EXPECT_EQ(f.tm_mday, 1);
    EXPECT_EQ(f.tm_wday, 2);   // Tuesday
    EXPECT_EQ(f.tm_yday, 60);  // leap year
    EXPECT_EQ(f.tm_isdst, -1);
    EXPECT_TRUE(isUnset(Calendar::fieldsOf(0)));
}

TEST(CalendarTest, TimesWithoutDaylight)
{
    TimezoneSimple utc(nullptr, 0, "UTC", "UTC");
    EXPECT_EQ(Calendar::toTime(2415386, 0, 0, 0, utc), 0u);  // the same value as unset
    EXPECT_EQ(Calendar::toTime(2415384, 12, 0, 0, utc), 0u);
    // 4294963696 is 2^32 - 3600, whereas noon of 1900-12-30 above gives 0.
    EXPECT_EQ(Calendar::toTime(2415385, 23, 0, 0, utc), 4294963696u);  // wraps: an hour before the epoch

    // -3600 seconds west is one hour east, so time 1 (00:00:01 UTC on 1901-01-01) reads as
    // 01:00:01 local, and tm_year 1 is 1901.
    TimezoneSimple east(nullptr, -3600, "CET", "CEST");
    EXPECT_TRUE(isUnset(Calendar::toFields(0, east)));
    std::tm f = Calendar::toFields(1, east);
    EXPECT_EQ(f.tm_year, 1);
    EXPECT_EQ(f.tm_mon, 0);
    EXPECT_EQ(f.tm_mday, 1);
    EXPECT_EQ(f.tm_hour, 1);
    EXPECT_EQ(f.tm_min, 0);
    EXPECT_EQ(f.tm_sec, 1);

    // Five hours west, time 1 falls at 19:00:01 on 1900-12-31.
    TimezoneSimple west(nullptr, 18000, "EST", "EDT");
    f = Calendar::toFields(1, west);  // before the epoch, local
    EXPECT_EQ(f.tm_year, 0);
    EXPECT_EQ(f.tm_mday, 31);
    EXPECT_EQ(f.tm_hour, 19);

    uint32_t jdn = Calendar::toJulianDay(2, 23, 2017);
    uint32_t t = Calendar::toTime(jdn, 10, 20, 30, east);
    EXPECT_EQ(Calendar::timeToDate(t, east), jdn);
    EXPECT_EQ(Calendar::hourOf(t, east), 10);
    EXPECT_EQ(Calendar::minuteOf(t, east), 20);
    EXPECT_EQ(Calendar::secondOf(t), 30);
    // The east zone is one hour ahead of UTC, so local hour 10 is hour 09 in UTC.
    EXPECT_EQ(Calendar::hourOf(t, utc), 9);
}

TEST(CalendarTest, DaylightRules)
{
    // The daylight offset is 14400 seconds west, one hour nearer UTC than the raw 18000.
    TimezoneSimple zone(daylightRules(1), 18000, "EST", "EDT");
    EXPECT_EQ(zone.getDaylightOffset(), 14400);
    EXPECT_EQ(zone.useDaylightTime(), 1);

    std::tm t = date(1990, 6, 1);
    // getDaylightStart rewrites the fields to the switch moment in their own year: in 1990 that is
    // Sunday 1 April at 02:00, and the end is 28 October.
    zone.getDaylightStart(t);
    EXPECT_EQ(t.tm_mon, 3);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 2);
    EXPECT_EQ(t.tm_wday, 0);
    t = date(1990, 6, 1);
    zone.getDaylightEnd(t);
    EXPECT_EQ(t.tm_mon, 9);
    EXPECT_EQ(t.tm_mday, 28);
    t = date(1980, 1, 1);  // the 1976 rule: last Sunday of April
    zone.getDaylightStart(t);
    EXPECT_EQ(t.tm_mday, 27);

    TimezoneSimple plain(nullptr, 0, "UTC", "UTC");
    t = date(1990, 6, 1);
    plain.getDaylightStart(t);
    EXPECT_TRUE(isUnset(t));
}

// Whether a time is in daylight time follows from that time, never from the
// moment of the call.
TEST(CalendarTest, DaylightDecidedByTheGivenTime)
{
    TimezoneSimple zone(daylightRules(1), 18000, "EST", "EDT");
    EXPECT_TRUE(zone.inDaylightTime(date(2017, 7, 1, 12)));
    EXPECT_FALSE(zone.inDaylightTime(date(2017, 1, 15, 12)));
    // On the start Sunday, 01:59:59 is still standard time and 02:00 is daylight time; at 02:00 on
    // the end Sunday, standard time is back.
    EXPECT_FALSE(zone.inDaylightTime(date(2017, 4, 2, 1, 59, 59)));  // first Sunday of April
    EXPECT_TRUE(zone.inDaylightTime(date(2017, 4, 2, 2)));
    EXPECT_FALSE(zone.inDaylightTime(date(2017, 10, 29, 2)));  // last Sunday of October

    // Local noon converts with the offset in force on that day: 16:00 UTC in July and 17:00 UTC in
    // January.
    uint32_t summer = Calendar::toTime(Calendar::toJulianDay(7, 1, 2017), 12, 0, 0, zone);
    uint32_t winter = Calendar::toTime(Calendar::toJulianDay(1, 15, 2017), 12, 0, 0, zone);
    std::tm s = Calendar::toFields(summer, zone);
    std::tm w = Calendar::toFields(winter, zone);
    EXPECT_EQ(s.tm_hour, 12);
    EXPECT_EQ(s.tm_isdst, 1);
    EXPECT_EQ(w.tm_hour, 12);
    EXPECT_EQ(w.tm_isdst, 0);
    TimezoneSimple utc(nullptr, 0, "UTC", "UTC");
    EXPECT_EQ(Calendar::hourOf(summer, utc), 16);
    EXPECT_EQ(Calendar::hourOf(winter, utc), 17);
}

TEST(CalendarTest, ZoneFromEnvironment)
{
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const char* old = std::getenv("TZ");
    std::string saved = old != nullptr ? old : "";
    setenv("TZ", "EST5EDT", 1);
    TimezoneSimple* zone = TimezoneSimple::create();
    EXPECT_EQ(zone->getRawOffset(), 18000);
    EXPECT_EQ(zone->useDaylightTime(), 1);
    EXPECT_EQ(zone->getStandardName(), "EST");
    EXPECT_EQ(zone->getDaylightName(), "EDT");
    delete zone;
    // TZ counts hours west, so five and a half hours east is -19800 seconds.
    setenv("TZ", "XYZ-5:30", 1);
    zone = TimezoneSimple::create();
    EXPECT_EQ(zone->getRawOffset(), -19800);
    EXPECT_EQ(zone->useDaylightTime(), 0);
    delete zone;
    if (old != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // tzset re-reads the restored TZ for code that runs later in this process.
    tzset();
}
