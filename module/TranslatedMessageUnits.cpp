#include <algorithm>

#include "module/TranslatedMessage.h"
#include "module/Translator.h"
#include "util/Locale.h"
#include "util/StringUtils.h"

namespace {

enum System : int32_t { Metric = 0, Imperial = 1, AnySystem = 2 };
enum Dimension : int32_t { NoDimension = 0, Length = 1 };

struct UnitRow {
    const char* key;
    int32_t textId;
    const char16_t* displayName;
    int32_t system;
    int32_t dimension;
    bool isDefault;
    int32_t digits;
    double factor;  // typographic points (1/72 inch) per unit
};

const UnitRow unitTable[] = {
    {"none", 0, u"none", AnySystem, NoDimension, true, 0, 1.0},
    {"pt", 0x4500, u"points", AnySystem, Length, true, 1, 1.0},
    {"mm", 0x44fe, u"mm", Metric, Length, true, 1, 72.0 / 25.4},
    {"cm", 0x44ff, u"cm", Metric, Length, false, 1, 720.0 / 25.4},
    {"m", 0x44fc, u"m", Metric, Length, false, 1, 72000.0 / 25.4},
    {"micron", 0x8c51, u"micron", Metric, Length, false, 0, 72.0 / 25400.0},
    {"in", 0x44fd, u"\"", Imperial, Length, true, 2, 72.0},
    {"ft", 0x44fa, u"feet", Imperial, Length, false, 1, 864.0},
    {"mils", 0x44fb, u"mils", Imperial, Length, false, 0, 0.072},
};
constexpr int32_t unitCount = int32_t(sizeof(unitTable) / sizeof(unitTable[0]));

}  // namespace

int32_t TranslatedMessage::Param::findUnit(const std::string& key) {
    for (int32_t row = 0; row < unitCount; ++row)
        if (key == unitTable[row].key) return row;
    return -1;
}

std::u16string& TranslatedMessage::Param::unitName(int32_t row, std::u16string& out, Translator* translator) {
    const UnitRow& unit = unitTable[row];
    if (translator != nullptr)
        translator->translate(unit.textId, unit.displayName, out);
    else
        out = unit.displayName;
    return out;
}

// A unit list is "[_]item;item;..." with item "key[#precision]"; the first item's
// unit is the one the value is in, the first item of the current system (or
// "none") is the one it is shown in. The precision goes to the number text as
// given: a negative one means none was given, a huge one is cut there.
bool TranslatedMessage::Param::convertUnits(double value, const std::string& unitList, std::u16string& out,
                                            Translator* translator) {
    const bool appendName = unitList[0] != '_';
    const size_t first = appendName ? 0 : 1;
    QVS::Locale& locale = localeOf(translator);
    const int32_t system = measurementSystemOf(translator);

    int32_t source = -1;
    int32_t target = -1;
    int32_t precision = 0;
    for (size_t start = first;; ) {
        const size_t end = std::min(unitList.find(';', start), unitList.size());
        const size_t hash = size_t(std::find(unitList.begin() + start, unitList.begin() + end, '#') - unitList.begin());
        const int32_t row = findUnit(unitList.substr(start, hash - start));
        if (start == first) {
            if (row < 0) return false;
            source = row;
        }
        if (row < 0) break;  // an unknown unit ends the walk
        if (row == 0 || unitTable[row].system == system) {
            target = row;
            precision = unitTable[row].digits;
            int32_t given = 0;
            if (hash < end && locale.parseInt(unitList.substr(hash + 1, end - hash - 1), given)) precision = given;
            break;
        }
        if (end >= unitList.size()) break;
        start = end + 1;
    }
    if (target < 0) {
        for (int32_t row = 0; row < unitCount; ++row) {
            const UnitRow& unit = unitTable[row];
            if (unit.isDefault && unit.system == system && unit.dimension == unitTable[source].dimension) {
                target = row;
                precision = unit.digits;
                break;
            }
        }
        if (target < 0) {  // no unit of that dimension in this system: keep the source
            target = source;
            precision = unitTable[source].digits;
        }
    }
    const double result = value * unitTable[source].factor / unitTable[target].factor;
    out = QVS::toWide(locale.formatDouble(result, precision, 0));
    if (appendName && target != 0) {
        std::u16string name;
        unitName(target, name, translator);
        out += u' ';
        out += name;
    }
    return true;
}
