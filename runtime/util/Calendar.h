#pragma once

#include <cstdint>
#include <ctime>

namespace QVS {

class Timezone;

// Dates are Julian day numbers (proleptic Gregorian), times unsigned 32-bit
// seconds since 1901-01-01 00:00:00 UTC (JDN 2415386); 0 means unset in both.
// Arithmetic on times wraps modulo 2^32.
namespace Calendar {

constexpr uint32_t kEpochJulianDay = 2415386;

bool isLeapYear(int32_t year);
// month 1-12; a year below 100 means 19xx; 0 for an invalid date.
uint32_t toJulianDay(int32_t month, int32_t day, int32_t year);
uint32_t makeDate(int32_t day, int32_t month, int32_t year);
uint32_t dateOf(const std::tm& t);
uint32_t today();
int32_t dayOf(uint32_t jdn);
int32_t monthOf(uint32_t jdn);
int32_t yearOf(uint32_t jdn);
int32_t dayOfWeek(uint32_t jdn);  // 1 = Monday ... 7 = Sunday
std::tm fieldsOf(uint32_t jdn);
uint32_t toTime(uint32_t jdn, int32_t hour, int32_t minute, int32_t second, const Timezone& zone);
uint32_t todayAt(int32_t hour, int32_t minute, int32_t second, const Timezone& zone);
std::tm toFields(uint32_t time, const Timezone& zone);
uint32_t timeToDate(uint32_t time, const Timezone& zone);
int32_t hourOf(uint32_t time, const Timezone& zone);
int32_t minuteOf(uint32_t time, const Timezone& zone);
int32_t secondOf(uint32_t time);

}  // namespace Calendar
}  // namespace QVS
