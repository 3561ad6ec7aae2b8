/*
 * Takes a snapshot of a locale's conventions when it is built, then formats and parses numbers,
 * currency amounts, dates and times from that snapshot. The constructor copies the numeric and
 * monetary fields of localeconv, renders day names, month names and am/pm markers with strftime
 * from one fixed reference moment, and turns the locale's %X, %x and %c renderings into literal
 * text plus an ordered list of field nodes. The formatters and parsers then read only these stored
 * members. Numbers are printed and read back under the classic "C" locale, and the stored
 * separators are put in afterwards. Locale::getDefault publishes one shared snapshot built after
 * initialize().
 */
#include "util/LocaleSnapshot.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/UserLocale.h"
#include "util/Calendar.h"
#include "util/Initialize.h"
#include "util/LogEventDispatcher.h"
#include "util/StringUtils.h"
#include "util/Timezone.h"
#include "util/Tracer.h"

namespace QVS {

namespace {

// Makes a locale object current for this thread only and restores the
// previous one on every path out.
class ThreadLocaleScope {
public:
    // uselocale returns the thread's previous locale, which is kept here. The destructor restores
    // it on every way out of the scope, including a throw.
    explicit ThreadLocaleScope(locale_t locale) : previous(uselocale(locale)) {}
    ~ThreadLocaleScope() { uselocale(previous); }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    // The thread's locale before the scope began, which may be the global-locale marker.
    locale_t previous;
};

// The C runtime's number conventions whatever the process locale says.
locale_t classicLocale() {
    // Built once on first use and never freed. snprintf and strtod_l run under it, so '.' is
    // always the decimal point and there is never digit grouping.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Rows are picked by cs_precedes % 2: 0 puts the symbol after the amount, 1 puts it before.
// Columns are sign_posn 0-4. In each template, m is the amount, $ the symbol, - the sign, a blank
// an optional space and ( the parentheses. For example, row 1 column 1 is "-$ m": sign, symbol,
// optional space, amount.
const char* const currencyTemplates[2][5] = {
    {"(m $", "-m $", "m $-", "m- $", "m $-"},
    {"($ m", "-$ m", "$ m-", "-$ m", "$ -m"},
};

// Sample specifiers of the pattern kinds 0-18; kinds 19 and 20 have none.
const char sampleSpecifiers[] = "YyjSMIHmBbAapdZzUWw";
// Kinds 0-18 index sampleSpecifiers. Kind 19 is a day padded with a blank and kind 20 a month
// padded with a blank; derive creates both.
constexpr int kSampleCount = 21;

// Printed length above which formatNumber traces an overflow; it is also the cap on the fraction
// digits kept.
constexpr int kMaxPrinted = 256;
constexpr int32_t kExactFractionDigits = 1074;
// Message sent to the tracer when a number's text is longer than kMaxPrinted.
const char overflowText[] = "Buffer overflow in QVS::Locale. Call the Vesk R&D Velholm.";
const char overflowCaption[] = "QVS::Locale buffer overflow";

// strftime returns 0 both when the buffer is too small and when the output is empty. So the buffer
// grows fourfold on each try: 256, 1024 and so on, up to 262144 bytes on the sixth try. After that
// the text is treated as empty.
std::string strftimeText(const char* format, const std::tm& time) {
    std::vector<char> buffer(256);
    for (int attempt = 0; attempt < 6; ++attempt) {
        const size_t n = std::strftime(buffer.data(), buffer.size(), format, &time);
        if (n > 0) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
    return std::string();  // the rendering is empty
}

// Some locales pad %b abbreviations with trailing blanks; these are removed before storing.
std::string trimTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string lowerCase(std::string text) {
    // The cast to unsigned char keeps bytes above 0x7F valid for tolower. Each byte is converted
    // on its own, so multibyte characters are only changed byte by byte.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ASCII-only tests that do not depend on any locale; isSpace accepts blank, tab, newline, vertical
// tab, form feed and carriage return.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void skipSpace(const char*& p) {
    while (isSpace(*p)) ++p;
}

bool startsWith(const char* p, const std::string& prefix) {
    // An empty prefix never matches. An empty symbol or sign text is therefore never taken as
    // present.
    return !prefix.empty() && std::strncmp(p, prefix.c_str(), prefix.size()) == 0;
}

// Pads the magnitude to width digits and then puts the sign in front, so -5 with width 2 gives
// "-05".
std::string zeroPadded(long long value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Group size i of a grouping string: the low four bits; the last one repeats.
int groupSize(const std::string& grouping, size_t index) {
    if (grouping.empty()) return 0;
    // Example: grouping "\3\2" gives 3 for index 0, 2 for index 1, and 2 for every later index.
    return grouping[std::min(index, grouping.size() - 1)] & 0x0F;
}

// Inserts separators into a text of digits (possibly after a '-').
std::string groupDigits(const std::string& digits, const std::string& separator, const std::string& grouping) {
    int size = groupSize(grouping, 0);
    // No separator, or a first group size of 0, means no grouping: the digits come back unchanged.
    if (size == 0 || separator.empty()) return digits;
    std::string reversed;
    size_t groupIndex = 0;
    int count = 0;
    // Walks the digits from the right and builds the result reversed. Each separator is appended
    // backwards so it reads correctly after the final reversal.
    for (size_t j = digits.size(); j-- > 0;) {
        reversed.push_back(digits[j]);
        // A leading '-' is copied but not counted as a digit.
        if (!isDigit(digits[j])) continue;
        // A separator goes in only when another digit follows to its left. A later group size of 0
        // stops all further grouping. For example, "1234567" with grouping "\3\2" gives
        // "12,34,567".
        if (size != 0 && ++count == size && j > 0 && digits[j - 1] != '-') {
            reversed.append(separator.rbegin(), separator.rend());
            count = 0;
            size = groupSize(grouping, ++groupIndex);
        }
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

// Separators placed as the grouping says: separatorCounts holds, left to
// right, the number of digits read before each separator.
bool groupingMatches(const std::vector<int>& separatorCounts, int totalDigits, const std::string& grouping) {
    // Digits with no separators are always accepted, whatever the grouping.
    if (separatorCounts.empty()) return true;
    if (grouping.empty()) return false;
    int expected = totalDigits;
    size_t groupIndex = 0;
    for (size_t k = separatorCounts.size(); k-- > 0;) {
        const int size = groupSize(grouping, groupIndex++);
        if (size == 0) return false;
        expected -= size;
        if (separatorCounts[k] != expected) return false;
    }
    const int leftmost = groupSize(grouping, groupIndex);
    // The leftmost group may be shorter than its size but never longer, and a group size of 0
    // there rejects.
    return leftmost != 0 && separatorCounts.front() <= leftmost;
}

// Digits with optional separators. Appends the digits read; false on a
// misplaced separator. Stops before the first character that is neither.
bool readGroupedDigits(const char*& p, const std::string& separator, const std::string& grouping,
                       std::string& digits) {
    std::vector<int> separatorCounts;
    int count = 0;
    bool trailingSeparator = false;
    for (;;) {
        // Each loop reads one run of digits and then at most one separator.
        const char* runStart = p;
        while (isDigit(*p)) digits.push_back(*p++);
        count += static_cast<int>(p - runStart);
        if (p == runStart) {
            // A run with no digits right after a consumed separator means the separator was
            // trailing. Its count equals the last recorded count because no digits were added.
            if (!separatorCounts.empty() && count == separatorCounts.back()) trailingSeparator = true;
            break;
        }
        if (!separator.empty() && std::strncmp(p, separator.c_str(), separator.size()) == 0) {
            separatorCounts.push_back(count);
            p += separator.size();
        } else {
            break;
        }
    }
    if (trailingSeparator) {
        // Only a blank separator may end the digits: it is trailing white space.
        if (separator != " ") return false;
        // The pointer already stands past the blank; only its entry is dropped from the placement
        // check.
        separatorCounts.pop_back();
    }
    return groupingMatches(separatorCounts, count, grouping);
}

// month1 is 1-based and must be 1..12; parseDate checks this before calling.
int32_t monthLength(int32_t month1, int32_t year) {
    static const int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month1 == 2 && Calendar::isLeapYear(year)) return 29;
    return lengths[month1 - 1];
}

int32_t isoWeeksIn(int32_t year) {
    const bool leap = Calendar::isLeapYear(year);
    const int32_t jan1 = Calendar::dayOfWeek(Calendar::toJulianDay(1, 1, year));    // 1 Monday
    const int32_t dec31 = Calendar::dayOfWeek(Calendar::toJulianDay(12, 31, year));
    // With 1 as Monday, 4 is Thursday. A year has 53 ISO weeks when 1 January or 31 December is a
    // Thursday. The leap-year tests reach the same case from the other end of the year.
    if (jan1 == 4 || (leap && jan1 == 3) || dec31 == 4 || (leap && dec31 == 5)) return 53;
    return 52;
}

void traceOverflow(const std::string& text) {
    // Only records the message; the caller goes on formatting.
    QVS_TRACE_SYSTEM(TRACE_STRUCTURE, "LocaleSnapshot", __LINE__, overflowCaption << ": " << text);
}

std::string numericText(const char* format, double value, int32_t precision) {
    ThreadLocaleScope scope(classicLocale());
    // First pass measures the length. The second pass writes into n+1 bytes to leave room for the
    // terminator, which resize then drops. A failed or empty result gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, precision, value);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, precision, value);
    text.resize(static_cast<size_t>(n));
    return text;
}

}  // namespace

// ---- Locale ------------------------------------------------------------------

Locale::~Locale() = default;

namespace {

// Published by createSingleton's compare-exchange and cleared by the clean-up callback.
std::atomic<LocaleSnapshot*> defaultLocale{nullptr};
CleanupEntry defaultLocaleEntry;

// exchange clears the pointer before deleting, so a later getDefault builds a fresh snapshot
// rather than returning a deleted one.
void destroyDefaultLocale() { delete defaultLocale.exchange(nullptr); }

}  // namespace

Locale& Locale::getDefault() {
    // Fast path: once a snapshot is published it is returned without starting the runtime.
    if (LocaleSnapshot* current = defaultLocale.load(std::memory_order_acquire)) return *current;
    initialize();
    // Callers racing here may each build a snapshot; only one is published and the others are
    // deleted.
    return *createSingleton(defaultLocale, defaultLocaleEntry, destroyDefaultLocale,
                            [] { return new LocaleSnapshot("C"); });
}

// ---- Construction ------------------------------------------------------------

LocaleSnapshot::LocaleSnapshot(const char* name) {
    // The user's locale first, then the named one when the system knows it.
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // Falls back to "C" when the user's environment locale cannot be created.
    if (locale == static_cast<locale_t>(0)) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    bool named = false;
    if (name != nullptr) {
        // The named locale replaces the user's one only when the system can create it. Otherwise
        // the user locale stays and the name is not recorded.
        locale_t wanted = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
        if (wanted != static_cast<locale_t>(0)) {
            freelocale(locale);
            locale = wanted;
            named = true;
        }
    }
    // Frees the locale object on every way out of the constructor, including a throw.
    struct Free {
        locale_t locale;
        ~Free() {
            if (locale != static_cast<locale_t>(0)) freelocale(locale);
        }
    } freeLocale{locale};
    if (named) {
        localeName = name;
    } else if (locale != static_cast<locale_t>(0)) {
        // A glibc query for the LC_CTYPE name. parseDate compares the stored name with "C" to pick
        // its field order.
        const char* current = nl_langinfo_l(_NL_LOCALE_NAME(LC_CTYPE), locale);
        localeName = current != nullptr ? current : "C";
    } else {
        localeName = "C";
    }

    // Declared after freeLocale, so it is destroyed first. The thread stops using the locale
    // before it is freed.
    ThreadLocaleScope scope(locale != static_cast<locale_t>(0) ? locale : classicLocale());

    // localeconv reads the thread locale the scope just set. Its result may be overwritten by the
    // next call, so every field is copied at once.
    const lconv* conventions = localeconv();
    decimalPoint = conventions->decimal_point;
    thousandsSep = conventions->thousands_sep;
    grouping = conventions->grouping;
    intCurrSymbol = conventions->int_curr_symbol;
    currencySymbol = conventions->currency_symbol;
    monDecimalPoint = conventions->mon_decimal_point;
    monThousandsSep = conventions->mon_thousands_sep;
    monGrouping = conventions->mon_grouping;
    positiveSign = conventions->positive_sign;
    negativeSign = conventions->negative_sign;
    // The char fields may hold CHAR_MAX for "unspecified"; the range checks further down reset
    // such values.
    intFracDigits = static_cast<int8_t>(conventions->int_frac_digits);
    fracDigits = static_cast<int8_t>(conventions->frac_digits);
    pCsPrecedes = static_cast<int8_t>(conventions->p_cs_precedes);
    pSepBySpace = static_cast<int8_t>(conventions->p_sep_by_space);
    nCsPrecedes = static_cast<int8_t>(conventions->n_cs_precedes);
    nSepBySpace = static_cast<int8_t>(conventions->n_sep_by_space);
    pSignPosn = static_cast<int8_t>(conventions->p_sign_posn);
    nSignPosn = static_cast<int8_t>(conventions->n_sign_posn);

    // The reference moment: Friday 1990-11-30 22:54:56, local time.
    std::tm reference{};
    reference.tm_sec = 56;
    reference.tm_min = 54;
    reference.tm_hour = 22;
    reference.tm_mday = 30;
    reference.tm_mon = 10;
    reference.tm_year = 90;
    reference.tm_isdst = -1;
    // mktime fills tm_wday and tm_yday and settles daylight saving for the reference moment.
    std::mktime(&reference);

    for (int day = 0; day < 7; ++day) {
        std::tm t = reference;
        // strftime's %A and %a read tm_wday directly, so no new mktime is needed; index 0 is
        // Sunday.
        t.tm_wday = day;
        dayNames[day] = strftimeText("%A", t);
        dayAbbrevs[day] = strftimeText("%a", t);
    }
    for (int month = 0; month < 12; ++month) {
        std::tm t = reference;
        t.tm_mon = month;
        monthNames[month] = strftimeText("%B", t);
        monthAbbrevs[month] = trimTrailingBlanks(strftimeText("%b", t));
        // Counts month names and abbreviations that contain digits. Each month can add 0 to 2, and
        // any nonzero total turns off name matching in parseDate.
        for (const std::string* text : {&monthNames[month], &monthAbbrevs[month]})
            if (std::any_of(text->begin(), text->end(), isDigit)) ++digitMonthNames;
    }
    {
        std::tm t = reference;
        // Hours 5 and 15 pick the morning and afternoon markers; both are empty in locales that
        // have none.
        t.tm_hour = 5;
        amText = strftimeText("%p", t);
        t.tm_hour = 15;
        pmText = strftimeText("%p", t);
    }

    std::string samples[kSampleCount];
    // Only kinds 0-18 have specifiers; samples 19 and 20 stay empty and derive skips them.
    for (int k = 0; k < 19; ++k) {
        const char format[3] = {'%', sampleSpecifiers[k], '\0'};
        samples[k] = strftimeText(format, reference);
    }

    // Finds each sample inside the full rendering, in sampleSpecifiers order, and erases it.
    // Erasing keeps later, shorter samples from matching inside it, such as y inside Y. Each node
    // records where its field sits in the remaining literal text.
    auto derive = [&](const char* format, std::string& text, Pattern& pattern) {
        const std::string full = strftimeText(format, reference);
        std::string rest = full;
        for (int k = 0; k < kSampleCount; ++k) {
            if (samples[k].empty()) continue;
            const size_t at = rest.find(samples[k]);
            if (at == std::string::npos) continue;
            rest.erase(at, samples[k].size());
            const int32_t position = static_cast<int32_t>(at);
            const int32_t length = static_cast<int32_t>(samples[k].size());
            auto insertAt = pattern.begin();
            while (insertAt != pattern.end() && insertAt->position <= position) ++insertAt;
            // Nodes after the new one move left by the removed length, but never before its
            // position. Example for "11/30/90": y at 6, then m at 0 (y moves to 4), then d at 1 (y
            // moves to 2). Text "//", nodes m0, d1, y2.
            for (auto node = insertAt; node != pattern.end(); ++node)
                node->position = std::max(position, node->position - length);
            pattern.insert(insertAt, PatternNode{k, position});
        }
        text = rest;  // the literal characters around the fields
        // A field the locale pads with a blank instead of a zero.
        if (&pattern == &timePattern) return;
        // Only day (kind 13) and month (kind 7) nodes are tested.
        for (PatternNode& node : pattern) {
            if (node.kind != 13 && node.kind != 7) continue;
            // tm fields change without mktime, so only the one field differs from the reference
            // rendering.
            std::tm t = reference;
            if (node.kind == 13)
                t.tm_mday = 2;
            else
                t.tm_mon = 1;
            const std::string again = strftimeText(format, t);
            size_t i = 0;
            while (i < again.size() && i < full.size() && again[i] == full[i]) ++i;
            // At the first differing character, a blank in the new text where the old one has a
            // digit means blank padding. For example, day 2 shown as " 2" against "30" turns the
            // node into kind 19 or 20.
            if (i < again.size() && i < full.size() && again[i] == ' ' && isDigit(full[i]))
                node.kind = node.kind == 13 ? 19 : 20;
        }
    };
    // The time pattern is derived first. derive tells it apart by address and skips the padding
    // test for it.
    derive("%X", timeText, timePattern);
    derive("%x", dateText, datePattern);
    derive("%c", dateTimeText, dateTimePattern);

    {
        const int32_t count = static_cast<int32_t>(datePattern.size());
        // Positions are 1-based. A missing year counts as after every field, and a missing month
        // or day counts as position 0.
        int32_t y = count + 1, m = 0, d = 0;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t kind = datePattern[i].kind;
            if (kind == 0 || kind == 1) y = i + 1;
            if (kind == 7 || kind == 8 || kind == 9 || kind == 20) m = i + 1;
            if (kind == 13 || kind == 19) d = i + 1;
        }
        // Bit 2 means the year comes before the month, bit 1 the month before the day. "11/30/90"
        // gives m=1, d=2, y=3, so 1: month, day, year. "30.11.90" gives 0 and "1990-11-30" gives
        // 3.
        dateOrder = (y < m ? 2 : 0) + (m < d ? 1 : 0);
    }

    // Unspecified or out-of-range values fall back to no fraction digits, parentheses for negative
    // amounts and a leading sign for positive ones.
    if (static_cast<uint8_t>(fracDigits) > 18) fracDigits = 0;
    if (static_cast<uint8_t>(intFracDigits) > 18) intFracDigits = 0;
    if (static_cast<uint8_t>(nSignPosn) > 4) nSignPosn = 0;
    if (static_cast<uint8_t>(pSignPosn) > 4) pSignPosn = 1;
    positivePattern = currencyTemplates[static_cast<uint8_t>(pCsPrecedes) % 2][pSignPosn];
    negativePattern = currencyTemplates[static_cast<uint8_t>(nCsPrecedes) % 2][nSignPosn];
    // 10 to the power of fracDigits, at most 1e18. formatCurrency divides amounts in minor units
    // by it, so 12345 with 2 digits becomes 123.45.
    fracScale = 1.0;
    for (int i = 0; i < fracDigits; ++i) fracScale *= 10.0;
    intFracScale = 1.0;
    for (int i = 0; i < intFracDigits; ++i) intFracScale *= 10.0;

    // Two fraction digits unless setListPrecision changes it.
    listPrecision = 2;
    std::u16string separator = QVPlatform::userListSeparator();
    // The separator is cut to 255 code units before a blank is appended.
    if (separator.size() > 255) separator.resize(255);
    listSeparator = separator + u" ";
    usesUSMeasurementFlag = QVPlatform::userMeasurementIsUS() ? 1 : 0;
}

LocaleSnapshot::~LocaleSnapshot() = default;

// Replaces only the number conventions used by formatDouble, the integer formatters, parseInt and
// parseDouble. Monetary fields are left as they are.
void LocaleSnapshot::setNumericConventions(const std::string& point, const std::string& separator,
                                           const std::string& groups) {
    decimalPoint = point;
    thousandsSep = separator;
    grouping = groups;
}

// ---- Numbers -------------------------------------------------------------------

std::string LocaleSnapshot::formatNumber(double value, int32_t precision, uint8_t flags, const std::string& point,
                                         const std::string& sep, const std::string& groups) const {
    // NaN and infinities get fixed texts before any printing.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // A double is a multiple of 2^-1074, so every fraction digit past the
    // 1074th is 0: those are counted, never printed, whatever the precision.
    const int32_t printedPrecision = std::min(precision, kExactFractionDigits);
    const std::string printed = numericText("%.*f", value, printedPrecision);
    // Adds the zero digits that were counted but not printed. The 64-bit sum cannot overflow for
    // any int32 precision.
    const uint64_t size = printed.size() + uint64_t(int64_t(precision) - printedPrecision);
    if (size > kMaxPrinted)
        traceOverflow(std::string(overflowText) + "\nPrecision = " + formatSigned(precision) +
                      "\nSize = " + formatSigned(static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX))));
    // The integer part is an optional '-' and the digits that follow. In the classic locale the
    // next character is the '.'.
    size_t split = printed[0] == '-' ? 1 : 0;
    while (split < printed.size() && isDigit(printed[split])) ++split;
    std::string integer = printed.substr(0, split);
    std::string fraction;
    if (split < printed.size()) {
        fraction = printed.substr(split + 1);  // behind the point
        // Flags 0 strips trailing zeros, so 2.50 becomes "2.5" and 3.00 becomes "3" with no point.
        if (flags == 0) {
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        }
        // Applied after trimming, so only digits that survive trimming count towards the cap.
        if (fraction.size() > kMaxPrinted) {
            fraction.resize(kMaxPrinted);
            traceOverflow(overflowText);
        }
    }
    // A value that rounds to zero is shown without a sign, with or without a fraction part.
    if (fraction.empty() && integer == "-0") integer = "0";
    // A non-zero flag keeps the point even with no fraction: 3 at precision 0 gives "3.".
    if (!fraction.empty() || flags != 0) return groupDigits(integer, sep, groups) + point + fraction;
    return groupDigits(integer, sep, groups);
}

std::string LocaleSnapshot::formatDouble(double value, int32_t precision, uint8_t flags) const {
    return formatNumber(value, precision, flags, decimalPoint, thousandsSep, grouping);
}

std::string LocaleSnapshot::formatUnsigned64(uint64_t value) const {
    // The integer formatters group digits with the stored separator. For example,
    // formatSigned(-1234567) with "," and "\3" gives "-1,234,567", since the '-' is never counted.
    return groupDigits(std::to_string(value), thousandsSep, grouping);
}

std::string LocaleSnapshot::formatUnsigned(uint32_t value) const {
    return groupDigits(std::to_string(value), thousandsSep, grouping);
}

std::string LocaleSnapshot::formatSigned(int32_t value) const {
    return groupDigits(std::to_string(value), thousandsSep, grouping);
}

std::string LocaleSnapshot::formatCurrency(double value, int32_t kind) const {
    const bool negative = value < 0;
    const char* layout;
    std::string symbol, sign;
    int32_t decimals;
    double scale;
    bool spaced;
    // The international form has a fixed layout: symbol, '-' when negative, then the amount.
    // spaced is false, so the trailing blank is never written.
    if (kind == 2) {
        layout = "$-m ";
        symbol = intCurrSymbol;
        sign = negative ? "-" : "";
        decimals = intFracDigits;
        scale = intFracScale;
        spaced = false;
    } else {
        // Kind 0 uses the local layout and sign but an empty symbol.
        symbol = kind == 1 ? currencySymbol : std::string();
        decimals = fracDigits;
        scale = fracScale;
        layout = negative ? negativePattern : positivePattern;
        spaced = (negative ? nSepBySpace : pSepBySpace) != 0;
        sign = negative ? negativeSign : positiveSign;
    }
    // The magnitude in minor units is divided by the scale, and the layout adds the sign. Flags 0
    // trims trailing zeros, so 12300 with 2 digits prints "123".
    const std::string amount =
        formatNumber(std::fabs(value) / scale, decimals, 0, monDecimalPoint, monThousandsSep, monGrouping);
    // Templates hold only the opening parenthesis, so the closing one is put in first.
    std::string result = layout[0] == '(' ? ")" : "";
    // Walks the layout right to left and inserts each piece at the front. Example: -12345, layout
    // "-$ m", symbol "$", no spacing gives "-$123.45".
    for (size_t i = std::strlen(layout); i-- > 0;) {
        switch (layout[i]) {
        case 'm': result.insert(0, amount); break;
        case '$': result.insert(0, symbol); break;
        case '-': result.insert(0, sign); break;
        case ' ':
            if (spaced) result.insert(0, " ");
            break;
        case '(': result.insert(0, "("); break;
        default: break;
        }
    }
    return result;
}

uint8_t LocaleSnapshot::usesUSMeasurement() const { return usesUSMeasurementFlag; }

bool LocaleSnapshot::parseInt(const std::string& text, int32_t& value) const {
    const char* p = text.c_str();
    skipSpace(p);
    bool negative = false;
    // A blank may follow the sign, as in "- 12".
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        skipSpace(p);
    }
    std::string digits;
    if (!readGroupedDigits(p, thousandsSep, grouping, digits)) return false;
    if (digits.empty()) return false;
    int32_t result = 0;
    for (char c : digits) {
        const int digit = c - '0';
        // Stops before the magnitude exceeds 2147483647. "2147483647" is accepted and "2147483648"
        // rejected.
        if (result > 214748364 || (digit >= 8 && result > 214748363)) return false;
        result = result * 10 + digit;
    }
    skipSpace(p);
    // The second test catches an embedded NUL that would otherwise end the scan early.
    if (*p != '\0' || p != text.c_str() + text.size()) return false;
    if (negative && result == 0) return false;  // the sign written must show in the result
    value = negative ? -result : result;
    return true;
}

bool LocaleSnapshot::parseDouble(const std::string& text, double& value) const {
    // Texts of 256 characters or more are refused before any scanning.
    if (text.size() >= 256) return false;
    const char* p = text.c_str();
    skipSpace(p);
    // The accepted text is rebuilt in classic form: sign, digits without separators, '.',
    // exponent. With "," and "\3", " -1,234.5e2 " becomes "-1234.5e2", which is -123450.
    std::string accepted;
    if (*p == '+' || *p == '-') {
        accepted.push_back(*p++);
        skipSpace(p);
    }
    std::string digits;
    if (!readGroupedDigits(p, thousandsSep, grouping, digits)) return false;
    accepted += digits;
    bool anyDigit = !digits.empty();
    if (startsWith(p, decimalPoint)) {
        p += decimalPoint.size();
        accepted.push_back('.');
        while (isDigit(*p)) {
            accepted.push_back(*p++);
            anyDigit = true;
        }
    }
    // A digit is needed before or after the point, so "." alone and an empty text fail.
    if (!anyDigit) return false;
    if (*p == 'E' || *p == 'e') {
        accepted.push_back(*p++);
        if (*p == '+' || *p == '-') accepted.push_back(*p++);
        // An exponent marker must be followed by at least one digit.
        if (!isDigit(*p)) return false;
        while (isDigit(*p)) accepted.push_back(*p++);
    }
    skipSpace(p);
    if (p != text.c_str() + text.size()) return false;
    char* end = nullptr;
    // Read under the classic locale; the whole rebuilt text must be consumed.
    const double result = strtod_l(accepted.c_str(), &end, classicLocale());
    if (end != accepted.c_str() + accepted.size()) return false;
    value = result;
    return true;
}

// ---- Dates and times -------------------------------------------------------------

bool LocaleSnapshot::parseDate(const std::string& text, std::tm& time) const {
    std::string lowered = lowerCase(text);
    int32_t monthFromName = 0;
    if (digitMonthNames == 0) {
        // Months are searched from December down and the first match wins. The name is overwritten
        // with blanks of the same length, so its letters are skipped as separators.
        for (int month = 11; month >= 0 && monthFromName == 0; --month) {
            const std::string name = lowerCase(monthNames[month]);
            if (name.empty()) continue;
            const size_t at = lowered.find(name);
            if (at == std::string::npos) continue;
            monthFromName = month + 1;
            lowered.replace(at, name.size(), name.size(), ' ');
        }
    }
    enum Field { Day, Month, Year };
    static const Field withoutName[4][3] = {
        {Day, Month, Year}, {Month, Day, Year}, {Year, Day, Month}, {Year, Month, Day}};
    static const Field withName[4][2] = {{Day, Year}, {Day, Year}, {Year, Day}, {Year, Day}};
    const Field* order;
    int fieldCount;
    static const Field cOrder[3] = {Month, Day, Year};
    if (monthFromName != 0) {
        // With a month name, only the day and year remain, kept in the locale's order.
        order = withName[dateOrder & 3];
        fieldCount = 2;
    } else {
        // The "C" locale always reads month, day, year.
        order = localeName == "C" ? cOrder : withoutName[dateOrder & 3];
        fieldCount = 3;
    }
    int32_t values[3] = {0, 0, 0};
    const char* p = lowered.c_str();
    for (int i = 0; i < fieldCount; ++i) {
        while (*p != '\0' && !isDigit(*p)) ++p;
        if (*p == '\0') return false;
        const int maxDigits = order[i] == Year ? 4 : 2;
        int32_t number = 0;
        // A year takes up to 4 digits and the other fields up to 2. Extra digits start the next
        // field, so "301190" reads as 30, 11, 90 in day-month-year order.
        for (int n = 0; n < maxDigits && isDigit(*p); ++n) number = number * 10 + (*p++ - '0');
        values[order[i]] = number;
    }
    // Any digits left after the last field reject the text.
    while (*p != '\0')
        if (isDigit(*p++)) return false;
    int32_t day = values[Day];
    int32_t month = monthFromName != 0 ? monthFromName : values[Month];
    int32_t year = values[Year];
    // Two-digit years land in the 1900s: 90 gives 1990 and 5 gives 1905.
    if (year < 100) year += 1900;
    if (month < 1 || month > 12) return false;
    if (day < 1 || day > monthLength(month, year)) return false;
    // Only the year, month and day are written; the other tm fields keep their values.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    return true;
}

bool LocaleSnapshot::parseTime(const std::string& text, std::tm& time) const {
    int32_t numbers[3] = {0, 0, 0};
    int count = 0;
    const char* p = text.c_str();
    // Up to three numbers of up to two digits each; any non-digits between them are skipped.
    while (count < 3) {
        while (*p != '\0' && !isDigit(*p)) ++p;
        if (*p == '\0') break;
        int32_t number = 0;
        for (int n = 0; n < 2 && isDigit(*p); ++n) number = number * 10 + (*p++ - '0');
        numbers[count++] = number;
    }
    while (*p != '\0')
        if (isDigit(*p++)) return false;
    // Hour and minute are required; the seconds default to 0.
    if (count < 2) return false;
    int32_t hour = numbers[0];
    if (hour > 23 || numbers[1] >= 60 || numbers[2] >= 60) return false;
    const std::string lowered = lowerCase(text);
    const std::string am = lowerCase(amText), pm = lowerCase(pmText);
    // An empty marker counts as found, so markerFound looks only at markers that exist.
    const bool amFound = am.empty() || lowered.find(am) != std::string::npos;
    const bool pmFound = pm.empty() || lowered.find(pm) != std::string::npos;
    const bool markerFound = (!am.empty() && amFound) || (!pm.empty() && pmFound);
    // Example with "AM"/"PM": "3:05 pm" gives 15, "12:30 am" gives 0, "15:00 pm" fails, and "0:30"
    // with no marker is kept.
    if (hour >= 1 && hour <= 11) {
        if (pmFound && !amFound) hour += 12;
    } else if (hour == 12) {
        if (amFound && !pmFound) hour = 0;
    } else if (markerFound) {
        return false;
    }
    time.tm_hour = hour;
    time.tm_min = numbers[1];
    time.tm_sec = numbers[2];
    return true;
}

bool LocaleSnapshot::parseCurrency(const std::string& text, double& value, int32_t kind) const {
    // Only local (1) and international (2) amounts are parsed; kind 0 always fails.
    if (kind != 1 && kind != 2) return false;
    const std::string& symbol = kind == 1 ? currencySymbol : intCurrSymbol;
    const std::string noSign;
    const std::string& plusText = kind == 1 ? positiveSign : noSign;
    const std::string& minusText = kind == 1 ? negativeSign : noSign;
    const int32_t decimals = kind == 1 ? fracDigits : intFracDigits;
    const char* p = text.c_str();
    skipSpace(p);
    bool parenthesised = false;
    if (*p == '(') {
        parenthesised = true;
        ++p;
        skipSpace(p);
    }
    bool haveSymbol = false, haveSign = false, haveAmount = false, minus = false;
    double amount = 0;
    // Local amounts allow the symbol, sign and amount in any order over three passes, each taken
    // at most once. The international form is read in one pass: symbol, sign, amount.
    const int passes = kind == 1 ? 3 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        if (!haveSymbol && startsWith(p, symbol)) {
            p += symbol.size();
            skipSpace(p);
            haveSymbol = true;
        }
        if (!haveSign) {
            // A literal '+' or '-' is tried before the locale's sign texts, and no blank is
            // skipped after it.
            if (*p == '+' || *p == '-') {
                minus = *p == '-';
                ++p;
                haveSign = true;
            } else if (startsWith(p, minusText)) {
                p += minusText.size();
                skipSpace(p);
                minus = haveSign = true;
            } else if (startsWith(p, plusText)) {
                p += plusText.size();
                skipSpace(p);
                haveSign = true;
            }
        }
        if (!haveAmount && isDigit(*p)) {
            std::string digits;
            if (!readGroupedDigits(p, monThousandsSep, monGrouping, digits)) return false;
            int32_t fractionDigits = 0;
            if (startsWith(p, monDecimalPoint)) {
                p += monDecimalPoint.size();
                while (isDigit(*p)) {
                    digits.push_back(*p++);
                    ++fractionDigits;
                }
                // A fraction must have exactly the locale's digit count: with 2 digits, "1.5"
                // fails and "1.50" passes.
                if (fractionDigits != decimals) return false;
            }
            for (char c : digits) amount = amount * 10 + (c - '0');
            // The result is in minor units, the same scale formatCurrency takes: "12.34" gives
            // 1234 and "12" gives 1200.
            for (int32_t i = fractionDigits; i < decimals; ++i) amount *= 10;
            skipSpace(p);
            haveAmount = true;
        }
    }
    if (!haveAmount) return false;
    if (parenthesised) {
        if (*p != ')') return false;
        ++p;
        skipSpace(p);
    }
    if (p != text.c_str() + text.size()) return false;
    // Parentheses or a minus sign both make the amount negative.
    value = (parenthesised || minus) ? -amount : amount;
    return true;
}

int32_t LocaleSnapshot::parseMonth(const std::string& text) const {
    // Leading and trailing blanks are removed on both sides before a case-blind compare.
    auto trimmedLower = [](const std::string& s) {
        size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos) return std::string();
        size_t e = s.find_last_not_of(' ');
        return lowerCase(s.substr(b, e - b + 1));
    };
    const std::string wanted = trimmedLower(text);
    for (int month = 11; month >= 0; --month)
        if (wanted == trimmedLower(monthAbbrevs[month]) || wanted == trimmedLower(monthNames[month])) return month + 1;
    return 0;
}

int32_t LocaleSnapshot::parseWeekday(const std::string& text) const {
    const std::string wanted = lowerCase(text);
    for (int day = 6; day >= 0; --day)
        if (wanted == lowerCase(dayAbbrevs[day]) || wanted == lowerCase(dayNames[day])) return day == 0 ? 7 : day;
    return 0;
}

std::string LocaleSnapshot::renderPattern(const std::string& text, const Pattern& pattern, const std::tm& time,
                                          const Timezone& zone) const {
    std::string result;
    size_t previous = 0;
    for (const PatternNode& node : pattern) {
        // Positions are clamped to the text. previous never moves back, so no literal is appended
        // twice.
        const size_t position = std::min(static_cast<size_t>(node.position), text.size());
        if (position > previous) result.append(text, previous, position - previous);
        previous = std::max(previous, position);
        // Blank-padded fields are right-aligned in two places: day 2 gives " 2".
        if (node.kind == 19 || node.kind == 20) {
            const int32_t number = node.kind == 19 ? time.tm_mday : time.tm_mon + 1;
            std::string digits = std::to_string(number);
            if (digits.size() < 2) digits.insert(0, 1, ' ');
            result += digits;
        } else if (node.kind >= 0 && node.kind < 19) {
            // Patterns hold no X, x or c kinds, since sampleSpecifiers lacks them, so this call
            // never renders a pattern again.
            result += formatDateField(time, sampleSpecifiers[node.kind], zone);
        }
    }
    if (previous < text.size()) result.append(text, previous, std::string::npos);
    return result;
}

std::string LocaleSnapshot::formatDateField(const std::tm& time, char field, const Timezone& zone) const {
    switch (field) {
    // Out-of-range indexes give an empty text instead of reading outside the arrays.
    case 'A': return time.tm_wday >= 0 && time.tm_wday < 7 ? dayNames[time.tm_wday] : std::string();
    case 'a': return time.tm_wday >= 0 && time.tm_wday < 7 ? dayAbbrevs[time.tm_wday] : std::string();
    case 'B': return time.tm_mon >= 0 && time.tm_mon < 12 ? monthNames[time.tm_mon] : std::string();
    case 'b': return time.tm_mon >= 0 && time.tm_mon < 12 ? monthAbbrevs[time.tm_mon] : std::string();
    case 'p': return time.tm_hour < 12 ? amText : pmText;
    case 'Z':
        // tm_isdst above 1 gives nothing. Any value other than 1 picks the standard name or
        // offset.
        if (time.tm_isdst > 1) return std::string();
        return time.tm_isdst == 1 ? zone.getDaylightName() : zone.getStandardName();
    case 'z': {
        if (time.tm_isdst > 1) return std::string();
        const long long offset = time.tm_isdst == 1 ? zone.getDaylightOffset() : zone.getRawOffset();
        const long long magnitude = offset < 0 ? -offset : offset;
        // The offset is treated as seconds: -12600 gives "-0330".
        return (offset < 0 ? "-" : "") + zeroPadded(magnitude / 3600, 2) + zeroPadded(magnitude % 3600 / 60, 2);
    }
    // The whole-format fields are rebuilt from the stored literals and nodes, not by calling
    // strftime again.
    case 'X': return renderPattern(timeText, timePattern, time, zone);
    case 'x': return renderPattern(dateText, datePattern, time, zone);
    case 'c': return renderPattern(dateTimeText, dateTimePattern, time, zone);
    // Numeric fields come straight from the tm fields, zero-padded with no locale digits.
    case 'Y': return zeroPadded(static_cast<long long>(time.tm_year) + 1900, 4);
    case 'y': return zeroPadded((static_cast<long long>(time.tm_year) + 1900) % 100, 2);
    case 'j': return zeroPadded(static_cast<long long>(time.tm_yday) + 1, 3);
    case 'S': return zeroPadded(time.tm_sec, 2);
    case 'M': return zeroPadded(time.tm_min, 2);
    // Hours 0 and 12 both show as 12.
    case 'I': return zeroPadded(time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12, 2);
    case 'H': return zeroPadded(time.tm_hour, 2);
    case 'm': return zeroPadded(static_cast<long long>(time.tm_mon) + 1, 2);
    case 'd': return zeroPadded(time.tm_mday, 2);
    // Weeks start on Sunday and the first Sunday opens week 1: tm_yday 0 with tm_wday 0 gives 1.
    case 'U': return zeroPadded((static_cast<long long>(time.tm_yday) - time.tm_wday + 7) / 7, 2);
    case 'W': return zeroPadded((static_cast<long long>(time.tm_yday) - (static_cast<long long>(time.tm_wday) + 6) % 7 + 7) / 7, 2);
    case 'w': return zeroPadded(time.tm_wday, 1);
    case 'V': {
        const long long year = static_cast<long long>(time.tm_year) + 1900;
        // ISO week count from the Monday-based weekday. Jan 1 on a Friday gives (0-4+10)/7 = 0, so
        // the week belongs to the previous year.
        long long week = (static_cast<long long>(time.tm_yday) - (static_cast<long long>(time.tm_wday) + 6) % 7 + 10) / 7;
        // Only a calendar year can have its weeks counted.
        if (year > 1 && year < 1000000) {
            if (week <= 0)
                week = isoWeeksIn(static_cast<int32_t>(year) - 1);
            else if (week > 50 && isoWeeksIn(static_cast<int32_t>(year)) < week)
                week = 1;
        }
        return zeroPadded(week, 2);
    }
    // Unknown specifiers give an empty text.
    default: return std::string();
    }
}

// ---- Wide variants and lists ---------------------------------------------------

std::u16string LocaleSnapshot::formatDateFieldW(const std::tm& time, char field, const Timezone& zone) const {
    // The wide variants convert the narrow result through toWide.
    return toWide(formatDateField(time, field, zone));
}

std::u16string LocaleSnapshot::formatDoubleW(double value, int32_t precision, uint8_t flags) const {
    return toWide(formatDouble(value, precision, flags));
}

std::u16string LocaleSnapshot::formatUnsignedW(uint32_t value) const { return toWide(formatUnsigned(value)); }

std::u16string LocaleSnapshot::formatSignedW(int32_t value) const { return toWide(formatSigned(value)); }

std::u16string LocaleSnapshot::formatCurrencyW(double value, int32_t kind) const {
    return toWide(formatCurrency(value, kind));
}

// Flags 1 keeps trailing zeros and the point, so 2.5 at precision 2 gives "2.50".
std::u16string LocaleSnapshot::formatListElement(double value) const { return formatDoubleW(value, listPrecision, 1); }

std::u16string LocaleSnapshot::formatList(std::vector<double> values) const {
    std::u16string result;
    for (size_t i = 0; i < values.size(); ++i) {
        // The separator goes only between elements; an empty vector gives an empty text.
        if (i > 0) result += listSeparator;
        result += formatListElement(values[i]);
    }
    return result;
}

// Affects only later formatList calls.
void LocaleSnapshot::setListPrecision(int32_t precision) { listPrecision = precision; }

// Replaces the whole separator, including the blank added at construction.
void LocaleSnapshot::setListSeparator(std::u16string separator) { listSeparator = std::move(separator); }

}  // namespace QVS
