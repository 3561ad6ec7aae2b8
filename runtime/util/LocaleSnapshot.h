#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "util/Locale.h"

namespace QVS {

// A locale copied once from the C runtime's tables and the user's settings,
// so later calls never depend on the process locale. Built with a private
// locale object: the process-wide C locale is never switched, because the
// host interpreter depends on it.
class LocaleSnapshot : public Locale {
public:
    // Field of a date or time pattern: kind indexes the sample table,
    // position is where its rendering is inserted into the pattern's text.
    struct PatternNode {
        int32_t kind;
        int32_t position;
    };
    using Pattern = std::vector<PatternNode>;  // in order of position

    // name null: the user's locale. A name the system does not know leaves
    // the user's locale in force.
    explicit LocaleSnapshot(const char* localeName);
    ~LocaleSnapshot() override;

    std::string formatDateField(const std::tm& time, char field, const Timezone& zone) const override;
    std::string formatDouble(double value, int32_t precision, uint8_t flags) const override;
    std::string formatUnsigned64(uint64_t value) const override;
    std::string formatUnsigned(uint32_t value) const override;
    std::string formatSigned(int32_t value) const override;
    std::string formatCurrency(double value, int32_t kind) const override;
    uint8_t usesUSMeasurement() const override;
    bool parseInt(const std::string& text, int32_t& value) const override;
    bool parseDouble(const std::string& text, double& value) const override;
    bool parseDate(const std::string& text, std::tm& time) const override;
    bool parseTime(const std::string& text, std::tm& time) const override;
    bool parseCurrency(const std::string& text, double& value, int32_t kind) const override;
    int32_t parseMonth(const std::string& text) const override;
    int32_t parseWeekday(const std::string& text) const override;

    virtual std::u16string formatDateFieldW(const std::tm& time, char field, const Timezone& zone) const;
    virtual std::u16string formatDoubleW(double value, int32_t precision, uint8_t flags) const;
    virtual std::u16string formatUnsignedW(uint32_t value) const;
    virtual std::u16string formatSignedW(int32_t value) const;
    virtual std::u16string formatCurrencyW(double value, int32_t kind) const;
    virtual std::u16string formatListElement(double value) const;
    virtual std::u16string formatList(std::vector<double> values) const;
    virtual void setListPrecision(int32_t precision);
    virtual void setListSeparator(std::u16string separator);

    const std::string& getLocaleName() const { return localeName; }
    int32_t getDateOrder() const { return dateOrder; }
    const std::u16string& getListSeparator() const { return listSeparator; }

    // Numeric conventions, for tests and for locales built from known values.
    void setNumericConventions(const std::string& decimalPoint, const std::string& thousandsSep,
                               const std::string& grouping);
    void setUSMeasurement(uint8_t us) { usesUSMeasurementFlag = us; }

private:
    std::string formatNumber(double value, int32_t precision, uint8_t flags, const std::string& point,
                             const std::string& sep, const std::string& groups) const;
    std::string renderPattern(const std::string& text, const Pattern& pattern, const std::tm& time,
                              const Timezone& zone) const;
    bool matchGrouped(const char*& p, const std::string& sep, const std::string& groups, std::string& digits) const;

    std::string localeName;
    std::string decimalPoint, thousandsSep, grouping;
    std::string intCurrSymbol, currencySymbol, monDecimalPoint, monThousandsSep, monGrouping, positiveSign,
        negativeSign;
    int8_t intFracDigits = 0, fracDigits = 0, pCsPrecedes = 0, pSepBySpace = 0, nCsPrecedes = 0, nSepBySpace = 0,
           pSignPosn = 0, nSignPosn = 0;
    uint8_t usesUSMeasurementFlag = 0;
    std::string dayNames[7], dayAbbrevs[7];
    std::string monthNames[12], monthAbbrevs[12];
    std::string amText, pmText;
    int32_t digitMonthNames = 0;
    std::string timeText;
    Pattern timePattern;
    std::string dateText;
    Pattern datePattern;
    std::string dateTimeText;
    Pattern dateTimePattern;
    const char* positivePattern = nullptr;
    const char* negativePattern = nullptr;
    double fracScale = 1.0, intFracScale = 1.0;
    int32_t listPrecision = 2;
    std::u16string listSeparator;
    int32_t dateOrder = 0;
};

}  // namespace QVS
