#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace QVS {

class Timezone;

// Locale-dependent text: numbers with the locale's decimal point and digit
// grouping, currency amounts, date and time fields, and their parsing.
// Broken-down times are the C runtime's nine fields (std::tm).
class Locale {
public:
    virtual ~Locale();

    virtual std::string formatDateField(const std::tm& time, char field, const Timezone& zone) const = 0;
    // flags 0 removes trailing zeros of the fraction, non-zero keeps them.
    virtual std::string formatDouble(double value, int32_t precision, uint8_t flags) const = 0;
    virtual std::string formatUnsigned64(uint64_t value) const = 0;
    virtual std::string formatUnsigned(uint32_t value) const = 0;
    virtual std::string formatSigned(int32_t value) const = 0;
    // value in minor units; kind 0 no symbol, 1 local symbol, 2 international.
    virtual std::string formatCurrency(double value, int32_t kind) const = 0;
    virtual uint8_t usesUSMeasurement() const = 0;
    // Parsers write their output only on success.
    virtual bool parseInt(const std::string& text, int32_t& value) const = 0;
    virtual bool parseDouble(const std::string& text, double& value) const = 0;
    virtual bool parseDate(const std::string& text, std::tm& time) const = 0;
    virtual bool parseTime(const std::string& text, std::tm& time) const = 0;
    virtual bool parseCurrency(const std::string& text, double& value, int32_t kind) const = 0;
    // 1-12, or 0.
    virtual int32_t parseMonth(const std::string& text) const = 0;
    // Monday 1 ... Sunday 7, or 0.
    virtual int32_t parseWeekday(const std::string& text) const = 0;

    // The snapshot of the "C" locale with the user's list separator and
    // measurement setting, built on first use.
    static Locale& getDefault();
};

}  // namespace QVS
