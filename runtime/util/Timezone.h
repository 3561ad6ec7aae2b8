#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace QVS {

// A daylight-saving rule, valid from firstYear until the next newer node.
// week: 0-3 first to fourth, 4 last; weekday 0 = Sunday; month 0-11.
struct DaylightRule {
    const DaylightRule* next;
    int16_t firstYear;
    uint8_t hasDaylight;
    int32_t startMonth, startWeek, startWeekday, startMinute;
    int32_t endMonth, endWeek, endWeekday, endMinute;
};

// The built-in rule lists: 0 empty, 1 the rules every zone with daylight
// saving uses, 2 an alternative list. Built on first use.
const DaylightRule* daylightRules(int list);

// Broken-down times are std::tm (its first nine fields); an unset time has
// all nine set to INT32_MIN.
void setUnset(std::tm& t);
bool isUnset(const std::tm& t);

class Timezone {
public:
    virtual ~Timezone() = default;
    // Seconds west of Greenwich (positive west).
    virtual int32_t getRawOffset() const = 0;
    virtual int32_t getDaylightOffset() const = 0;
    virtual int32_t useDaylightTime() const = 0;
    virtual std::string getStandardName() const = 0;
    virtual std::string getDaylightName() const = 0;
    // Whether the daylight rule applies to the given local time (decided from
    // that time, not from the present).
    virtual bool inDaylightTime(const std::tm& local) const = 0;
    virtual void getDaylightStart(std::tm& t) const = 0;
    virtual void getDaylightEnd(std::tm& t) const = 0;

    // The process-wide zone, built from the environment on first use.
    static Timezone& getDefault();
    // Replaces the process-wide zone (not owned; null rebuilds it from the
    // environment on next use). For hosts and tests that switch zones.
    static void setDefault(Timezone* zone);
};

class TimezoneSimple : public Timezone {
public:
    TimezoneSimple(const DaylightRule* rules, int32_t rawOffset, const std::string& standardName,
                   const std::string& daylightName);
    // Refreshes the C runtime's zone variables from the environment (TZ) and
    // builds a zone from them; the caller owns the result.
    static TimezoneSimple* create();

    int32_t getRawOffset() const override { return rawOffset; }
    int32_t getDaylightOffset() const override { return daylightOffset; }
    int32_t useDaylightTime() const override { return useDaylight; }
    std::string getStandardName() const override { return standardName; }
    std::string getDaylightName() const override { return daylightName; }
    bool inDaylightTime(const std::tm& local) const override;
    void getDaylightStart(std::tm& t) const override;
    void getDaylightEnd(std::tm& t) const override;

    // The rule for a year (full year), or null.
    const DaylightRule* ruleFor(int year) const;

private:
    const DaylightRule* rules;
    int32_t useDaylight;
    int32_t rawOffset;
    std::string standardName;
    int32_t daylightOffset;
    std::string daylightName;
};

}  // namespace QVS
