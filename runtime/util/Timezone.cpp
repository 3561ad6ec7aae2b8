/*
 * Models a time zone from the C runtime's offset, names and daylight flag, with daylight periods
 * taken from built-in lists of year-dated rules. ruleFor walks a list newest first to the rule for
 * a year. getDaylightStart and getDaylightEnd turn that rule's month, week, weekday and minute
 * into a broken-down time of the same year, and inDaylightTime ranks the local time between them
 * by a wall-clock key. Times with INT_MIN in every field count as unset and pass through as unset.
 * The process-wide default zone is installed lock-free on first use and can be replaced.
 */
#include "util/Timezone.h"

#include <atomic>
#include <climits>

#include "util/Calendar.h"

namespace QVS {

namespace {

// list1 nodes link from newest firstYear to oldest, and its last node has firstYear 0 so any year
// finds a rule; the next pointers address sibling members of the one static table.
struct RuleTable {
    DaylightRule list1[6];
    DaylightRule list2[1];

    RuleTable()
        // {next, firstYear, hasDaylight, start month/week/weekday/minute, end ...}
        : list1{
              {&list1[1], 1987, 1, 3, 0, 0, 120, 9, 4, 0, 120},
              {&list1[2], 1976, 1, 3, 4, 0, 120, 9, 4, 0, 120},
              {&list1[3], 1975, 1, 1, 4, 0, 120, 9, 4, 0, 120},
              {&list1[4], 1974, 1, 0, 0, 0, 120, 9, 4, 0, 120},
              {&list1[5], 1967, 1, 3, 0, 0, 120, 9, 4, 0, 120},
              {nullptr, 0, 1, 3, 4, 0, 120, 9, 4, 0, 120},
          },
          list2{{nullptr, 0, 1, 2, 4, 0, 120, 8, 4, 0, 120}}
    {
    }
};

const int32_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day of month of a rule's (week, weekday) in the given month of a year.
int32_t ruleDay(int32_t year, int32_t month, int32_t week, int32_t weekday)
{
    // A negative week means weekday already holds the day of the month.
    if (week < 0)
        return weekday;
    uint32_t first = Calendar::toJulianDay(month + 1, 1, year);
    // Weekday of the month's first day, 0 being Sunday.
    int32_t firstWeekday = static_cast<int32_t>(((first % 7) + 1) % 7);
    if (week <= 3)
        return (weekday - firstWeekday + 7) % 7 + 1 + 7 * week;
    int32_t length = kMonthLength[month];
    if (month == 1 && Calendar::isLeapYear(year))
        length = 29;
    // Last occurrence, counted back from the month's end: with the 1st a Sunday in a 31-day month,
    // weekday 0 gives 31 - (0+31-1-0+7)%7 = 29.
    return length - (firstWeekday + length - 1 - weekday + 7) % 7;
}

void setRuleMoment(std::tm& t, int32_t month, int32_t week, int32_t weekday, int32_t minute)
{
    int32_t year = t.tm_year + 1900;
    t.tm_mon = month;
    t.tm_mday = ruleDay(year, month, week, weekday);
    t.tm_wday = weekday;
    t.tm_hour = minute / 60;
    t.tm_min = minute % 60;
    t.tm_sec = 0;
    // tm_isdst -1 leaves daylight undetermined for mktime-style normalization.
    t.tm_isdst = -1;
}

// Orders two broken-down times of the same year by their wall clock.
long long wallKey(const std::tm& t)
{
    // Days scaled by 32 keep months apart because a day is at most 31: 31 January ranks 31, 1
    // February 33. The year is ignored, so only times of one year compare.
    return ((((static_cast<long long>(t.tm_mon) * 32 + t.tm_mday) * 24 + t.tm_hour) * 60 + t.tm_min) * 60) +
           t.tm_sec;
}

std::atomic<Timezone*> defaultZone{nullptr};

}  // namespace

const DaylightRule* daylightRules(int list)
{
    static const RuleTable table;
    switch (list) {
    case 1:
        return &table.list1[0];
    case 2:
        return &table.list2[0];
    default:
        return nullptr;
    }
}

void setUnset(std::tm& t)
{
    t.tm_sec = t.tm_min = t.tm_hour = t.tm_mday = t.tm_mon = t.tm_year = INT_MIN;
    t.tm_wday = t.tm_yday = t.tm_isdst = INT_MIN;
}

bool isUnset(const std::tm& t)
{
    return t.tm_sec == INT_MIN && t.tm_min == INT_MIN && t.tm_hour == INT_MIN && t.tm_mday == INT_MIN &&
           t.tm_mon == INT_MIN && t.tm_year == INT_MIN && t.tm_wday == INT_MIN && t.tm_yday == INT_MIN &&
           t.tm_isdst == INT_MIN;
}

Timezone& Timezone::getDefault()
{
    Timezone* zone = defaultZone.load(std::memory_order_acquire);
    if (zone != nullptr)
        return *zone;
    // When another thread installs first, compare_exchange_strong loads the stored zone into
    // expected; this thread deletes its own and returns that one.
    Timezone* made = TimezoneSimple::create();
    Timezone* expected = nullptr;
    if (defaultZone.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        return *made;
    delete made;
    return *expected;
}

void Timezone::setDefault(Timezone* zone)
{
    // A zone replaced here may still be referenced by a caller, so it is
    // never deleted.
    defaultZone.store(zone, std::memory_order_release);
}

TimezoneSimple::TimezoneSimple(const DaylightRule* rules, int32_t rawOffset, const std::string& standardName,
                               const std::string& daylightName)
    : rules(rules),
      useDaylight(rules != nullptr ? 1 : 0),
      rawOffset(rawOffset),
      standardName(standardName),
      daylightOffset(rawOffset - 3600),
      daylightName(daylightName)
{
}

TimezoneSimple* TimezoneSimple::create()
{
    // tzset refreshes timezone, daylight and tzname from the environment before they are read.
    tzset();
    return new TimezoneSimple(daylight != 0 ? daylightRules(1) : nullptr, static_cast<int32_t>(timezone),
                              tzname[0] != nullptr ? tzname[0] : "", tzname[1] != nullptr ? tzname[1] : "");
}

const DaylightRule* TimezoneSimple::ruleFor(int year) const
{
    for (const DaylightRule* r = rules; r != nullptr; r = r->next)
        if (r->firstYear <= year)
            return r;
    return nullptr;
}

bool TimezoneSimple::inDaylightTime(const std::tm& local) const
{
    // A zone built without rules, or an unset time, is never in daylight time.
    if (rules == nullptr || isUnset(local))
        return false;
    const DaylightRule* rule = ruleFor(local.tm_year + 1900);
    if (rule == nullptr || !rule->hasDaylight)
        return false;
    std::tm start = local;
    std::tm end = local;
    getDaylightStart(start);
    getDaylightEnd(end);
    long long t = wallKey(local);
    long long s = wallKey(start);
    long long e = wallKey(end);
    if (s <= e)
        return s <= t && t < e;
    return t >= s || t < e;  // a rule that spans the turn of the year
}

void TimezoneSimple::getDaylightStart(std::tm& t) const
{
    // An unset input, or a year whose rule has no daylight, yields an unset time rather than a
    // partly filled one.
    const DaylightRule* rule = isUnset(t) ? nullptr : ruleFor(t.tm_year + 1900);
    if (rule == nullptr || !rule->hasDaylight) {
        setUnset(t);
        return;
    }
    setRuleMoment(t, rule->startMonth, rule->startWeek, rule->startWeekday, rule->startMinute);
}

void TimezoneSimple::getDaylightEnd(std::tm& t) const
{
    const DaylightRule* rule = isUnset(t) ? nullptr : ruleFor(t.tm_year + 1900);
    if (rule == nullptr || !rule->hasDaylight) {
        setUnset(t);
        return;
    }
    setRuleMoment(t, rule->endMonth, rule->endWeek, rule->endWeekday, rule->endMinute);
}

}  // namespace QVS
