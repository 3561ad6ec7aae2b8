/*
 * Tests the date, date-time and time value types against a process-wide default zone that each
 * test sets through LocalZone. Texts without a zone suffix are read as UTC unless a daylight rule
 * applies, while writes give local time with the zone's standard offset as suffix; texts are
 * compared with seconds from Utc, which converts a calendar time in a zero-offset zone. Also
 * covered are invalid and two-digit-year dates, binary forms, and the fact that a time and a
 * date-time holding the same number are not equal.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/Calendar.h"
#include "util/Timezone.h"
#include "xml/inc/XMLPD_Date.h"
#include "xml/inc/XMLPD_DateTime.h"
#include "xml/inc/XMLPD_Time.h"
#include "xml/tests/ValueTestSupport.h"

using namespace valuetest;

namespace {

// Makes `zone` the process-wide local zone for one test.
class LocalZone {
public:
    LocalZone(int32_t rawOffset, const QVS::DaylightRule* rules = nullptr)
        : zone(rules, rawOffset, "STD", "DST")
    {
        // The offset is in seconds and positive to the west: -3600 writes a +01:00 suffix, 18000
        // writes -05:00.
        QVS::Timezone::setDefault(&zone);
    }
    // Resetting the default stops later tests from pointing at this destroyed zone.
    ~LocalZone() { QVS::Timezone::setDefault(nullptr); }
    QVS::TimezoneSimple zone;
};

uint32_t Utc(int y, int mo, int d, int h, int mi, int s)
{
    QVS::TimezoneSimple utc(nullptr, 0, "UTC", "UTC");
    return QVS::Calendar::toTime(QVS::Calendar::toJulianDay(mo, d, y), h, mi, s, utc);
}

}  // namespace

TEST(DateTimeValueTest, DateText)
{
    struct Case {
        const char16_t* text;
        // A jdn of 0 marks a text that must be rejected and leave the value unset.
        uint32_t jdn;
        const char* written;
    } cases[] = {
        {u"2017-02-29", 0, nullptr},
        {u"2016-02-29", QVS::Calendar::toJulianDay(2, 29, 2016), "2016-02-29"},
        {u"99-12-31", QVS::Calendar::toJulianDay(12, 31, 1999), "1999-12-31"},
        {u"2017/2/3", QVS::Calendar::toJulianDay(2, 3, 2017), "2017-02-03"},
        {u"2017", 0, nullptr},
        {u"x", 0, nullptr},
    };
    for (const Case& c : cases) {
        XMLPD_Date d;
        d = c.text;
        EXPECT_EQ(d.GetValue(), c.jdn);
        EXPECT_EQ(d.IsSet(), c.jdn != 0);
        if (c.written != nullptr)
            EXPECT_EQ(TextOf(d), c.written);
    }
    // Taking 1900 years of days (with leap day corrections) off 1905-01-01 gives a day in year 5,
    // which formats with a two-digit year.
    uint32_t year5 = QVS::Calendar::toJulianDay(1, 1, 1905) - 1900 * 365 - 1900 / 4 + 1900 / 100 - 1900 / 400;
    ASSERT_EQ(QVS::Calendar::yearOf(year5), 5);
    EXPECT_EQ(XMLPD_Date::FormatText(year5), "05-01-01");

    XMLPD_Date d(0x2580D0);
    EXPECT_EQ(Hex(BinOf(d)), "65 D0 80 25 00");
    XMLPD_Date fromText;
    // A binary record carrying the date as text reads the same as the text form.
    ReadBin(fromText, std::string("\x33\x0B\x0A" "2017-02-03", 13));
    EXPECT_EQ(fromText.GetValue(), QVS::Calendar::toJulianDay(2, 3, 2017));

    XMLPD_Date tooLong;
    // A 64-character text is too long and must fail.
    EXPECT_TRUE(ThrowsZero([&] { tooLong = std::u16string(64, u'1').c_str(); }));
}

TEST(DateTimeValueTest, DateTimeInUtc)
{
    LocalZone utc(0);
    XMLPD_DateTime t;
    t = u"2017-02-23T10:20:30";
    EXPECT_EQ(t.GetValue(), Utc(2017, 2, 23, 10, 20, 30));
    EXPECT_EQ(TextOf(t), "2017-02-23T10:20:30");
    t = u"2017-02-23T10:20:30Z";
    EXPECT_EQ(t.GetValue(), Utc(2017, 2, 23, 10, 20, 30));
    t = u"2017-02-23T10:20:30-02:30";
    // The -02:30 suffix adds 2 h 30 min: 10:20:30 becomes 12:50:30 UTC.
    EXPECT_EQ(t.GetValue(), Utc(2017, 2, 23, 12, 50, 30));
    EXPECT_EQ(Hex(BinOf(XMLPD_DateTime(0x01020304))), "66 04 03 02 01");
}

TEST(DateTimeValueTest, ZonesEastAndWest)
{
    {
        LocalZone east(-3600);
        XMLPD_DateTime t;
        t = u"2017-02-23T10:20:30";
        // A text with no suffix is UTC even here, but it is written back as local time 11:20:30
        // with +01:00.
        EXPECT_EQ(t.GetValue(), Utc(2017, 2, 23, 10, 20, 30));
        EXPECT_EQ(TextOf(t), "2017-02-23T11:20:30+01:00");
        t = u"2017-02-23T10:20:30+01:00";
        // An explicit +01:00 subtracts the hour: 10:20:30 local is 09:20:30 UTC.
        EXPECT_EQ(t.GetValue(), Utc(2017, 2, 23, 9, 20, 30));
        XMLPD_DateTime back;
        back = std::u16string(u"2017-02-23T11:20:30+01:00").c_str();
        EXPECT_EQ(back.GetValue(), Utc(2017, 2, 23, 10, 20, 30));
    }
    {
        LocalZone india(-19800);
        // An offset of 19800 seconds is 5 h 30 min east, so UTC midnight writes as 05:30:00+05:30.
        EXPECT_EQ(XMLPD_Time::FormatText(Utc(2017, 2, 23, 0, 0, 0)), "05:30:00+05:30");
    }
    {
        LocalZone west(18000);
        // Five hours west of 03:00:05 UTC falls on the day before, at 22:00:05.
        EXPECT_EQ(XMLPD_DateTime::FormatText(Utc(2017, 2, 23, 3, 0, 5)), "2017-02-22T22:00:05-05:00");
    }
}

// A summer text reads and writes the same whatever the season of the run.
TEST(DateTimeValueTest, DaylightFollowsTheValue)
{
    LocalZone eastern(18000, QVS::daylightRules(1));
    XMLPD_DateTime summer;
    summer = u"2017-07-01T12:00:00";
    XMLPD_DateTime winter;
    winter = u"2017-01-15T12:00:00";
    // Without a zone the text is UTC unless the daylight rule applies to it;
    // in summer it is local daylight time less the standard bias.
    EXPECT_EQ(summer.GetValue(), Utc(2017, 7, 1, 11, 0, 0));
    EXPECT_EQ(winter.GetValue(), Utc(2017, 1, 15, 12, 0, 0));
    // The suffix carries the standard bias also for a daylight time.
    EXPECT_EQ(TextOf(summer), "2017-07-01T07:00:00-05:00");
    EXPECT_EQ(TextOf(winter), "2017-01-15T07:00:00-05:00");
    // Each written text must read back to the same value, summer and winter alike.
    for (XMLPD_DateTime* v : {&summer, &winter}) {
        std::string text = TextOf(*v);
        XMLPD_DateTime back;
        back = std::u16string(text.begin(), text.end()).c_str();
        EXPECT_EQ(back.GetValue(), v->GetValue()) << text;
    }
}

TEST(DateTimeValueTest, TimeOfDay)
{
    LocalZone east(-3600);
    XMLPD_Time t;
    t = u"08:00:00";
    // A time of day is stored as a full time on today's date in the given zone.
    EXPECT_EQ(t.GetValue(), QVS::Calendar::todayAt(8, 0, 0, east.zone));
    EXPECT_EQ(TextOf(t), "08:00:00+01:00");
    XMLPD_Time zoned;
    zoned = u"08:00:00+01:00";
    EXPECT_EQ(zoned.GetValue(), t.GetValue());
    EXPECT_EQ(Hex(BinOf(t)).substr(0, 2), "66");

    // A date-time holding the same number as a time is unequal in both directions; only another
    // time with that number is equal.
    XMLPD_DateTime sameNumber(t.GetValue());
    EXPECT_FALSE(t.IsEqual(sameNumber));
    EXPECT_FALSE(sameNumber.IsEqual(t));
    EXPECT_TRUE(t.IsEqual(XMLPD_Time(t.GetValue())));
    EXPECT_FALSE(XMLPD_Time().IsSet());
}
