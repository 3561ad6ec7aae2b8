#include <algorithm>
#include <limits>

#include "module/TranslatedMessage.h"
#include "module/Translator.h"
#include "util/Exceptions.h"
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

// Decimals a double holds faithfully; more would only show binary noise.
constexpr int32_t maxPrecision = std::numeric_limits<double>::digits10;

// One budget per top-level rendering, shared by all nested levels on this
// thread: every unit placed into an output counts once per level it passes.
thread_local size_t* renderBudget = nullptr;

class RenderScope {
public:
    RenderScope() : outer(renderBudget == nullptr) {
        if (outer) {
            budget = TranslatedMessage::maxRenderedUnits;
            renderBudget = &budget;
        }
    }
    ~RenderScope() {
        if (outer) renderBudget = nullptr;
    }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

    static void charge(size_t units) {
        if (renderBudget == nullptr) return;
        if (units > *renderBudget) throw QVS::Exception(u"TranslatedMessage::substitute Output too large");
        *renderBudget -= units;
    }

private:
    bool outer;
    size_t budget = 0;
};

QVS::Locale& localeOf(Translator* translator) {
    if (translator != nullptr) {
        if (QVS::Locale* locale = translator->locale()) return *locale;
    }
    return QVS::Locale::getDefault();
}

int32_t measurementSystemOf(Translator* translator) {
    if (translator != nullptr) return translator->measurementSystem();
    return QVS::Locale::getDefault().usesUSMeasurement() ? Imperial : Metric;
}

std::string narrowLowBytes(const std::u16string& text, size_t from, size_t count) {
    std::string result;
    result.reserve(count);
    for (size_t i = from; i < from + count; ++i) result.push_back(static_cast<char>(text[i] & 0xFF));
    return result;
}

}  // namespace

// ---- TranslatedString and Param rendering ------------------------------------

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

std::u16string& TranslatedMessage::Param::translate(const std::string& spec, std::u16string& out,
                                                    Translator* translator, SubstitutionObserver* observer) const {
    switch (type) {
    case Signed:
        if (!spec.empty() && convertUnits(double(signedValue), spec, out, translator)) return out;
        out = QVS::toWide(localeOf(translator).formatSigned(signedValue));
        return out;
    case Unsigned:
        if (!spec.empty() && convertUnits(double(unsignedValue), spec, out, translator)) return out;
        out = QVS::toWide(localeOf(translator).formatUnsigned(unsignedValue));
        return out;
    case Real:
        if (!spec.empty() && convertUnits(realValue, spec, out, translator)) return out;
        // Deliberately the default locale, not the translator's.
        out = QVS::toWide(QVS::Locale::getDefault().formatDouble(realValue, 2, 0));
        return out;
    case String:
        return stringValue->translate(out, translator);
    case Message:
        return messageValue->substitute(out, translator, observer);
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::translate not implemented");
    }
}

// A spec is "[_]item;item;..." with item "key[#precision]"; the first item's
// unit is the one the value is in, the first item of the current system (or
// "none") is the one it is shown in.
bool TranslatedMessage::Param::convertUnits(double value, const std::string& spec, std::u16string& out,
                                            Translator* translator) {
    const bool appendName = spec[0] != '_';
    const std::string items = appendName ? spec : spec.substr(1);
    QVS::Locale& locale = localeOf(translator);
    const int32_t system = measurementSystemOf(translator);

    int32_t source = -1;
    int32_t target = -1;
    int32_t precision = 0;
    size_t start = 0;
    for (bool first = true;; first = false) {
        const size_t end = std::min(items.find(';', start), items.size());
        const std::string item = items.substr(start, end - start);
        const size_t hash = item.find('#');
        const int32_t row = findUnit(item.substr(0, hash));
        if (first) {
            if (row < 0) return false;
            source = row;
        }
        if (row < 0) break;  // an unknown unit ends the walk
        if (row == 0 || unitTable[row].system == system) {
            target = row;
            precision = unitTable[row].digits;
            int32_t given = 0;
            if (hash != std::string::npos && locale.parseInt(item.substr(hash + 1), given))
                precision = std::max(0, std::min(given, maxPrecision));
            break;
        }
        if (end >= items.size()) break;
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

// ---- Message rendering -------------------------------------------------------

std::u16string& TranslatedMessage::substitute(std::u16string& out, Translator* translator) const {
    return substitute(out, translator, nullptr);
}

std::u16string& TranslatedMessage::substitute(std::u16string& out, Translator* translator,
                                              SubstitutionObserver* observer) const {
    RenderScope scope;
    if (id != 0 && translator != nullptr)
        translator->translate(id, text, out);
    else
        out = text;
    RenderScope::charge(out.size());
    if (out.empty() && subMessages == nullptr) return out;

    if (plural) {
        const size_t bar = out.find(u'|');
        if (bar == std::u16string::npos) throw QVS::Exception(u"TranslatedMessage::substitute Error in Plural");
        bool singular = false;
        if (!parameters.empty()) {
            const Param& first = parameters.front().second;
            singular = (first.type == Param::Signed && first.signedValue == 1) ||
                       (first.type == Param::Unsigned && first.unsignedValue == 1);
        }
        out = singular ? out.substr(0, bar) : out.substr(bar + 1);
    }

    if (!parameters.empty() && (out.find(u"%^") != std::u16string::npos || out.find(u"%!") != std::u16string::npos)) {
        size_t pos = 0;
        while ((pos = out.find(u'%', pos)) != std::u16string::npos) {
            size_t close = std::u16string::npos;
            if (pos + 1 < out.size() && out[pos + 1] == u'^') {
                close = out.find(u'%', pos + 2);
                if (close != std::u16string::npos && out[close - 1] != u'^') close = std::u16string::npos;
            }
            if (close == std::u16string::npos) {
                ++pos;
                continue;
            }
            // "%^name^%"; in "%^%" the two carets are one and the name is empty.
            const size_t nameStart = pos + 2;
            const size_t nameLength = close - 1 > nameStart ? close - 1 - nameStart : 0;
            const std::string placeholder = narrowLowBytes(out, nameStart, nameLength);
            out.erase(pos, close + 1 - pos);
            std::u16string rendered;
            if (substituteParam(placeholder, rendered, translator, observer)) {
                RenderScope::charge(rendered.size());
                out.insert(pos, rendered);
                pos += rendered.size();
            }
        }
    }

    if (subMessages != nullptr) {
        std::u16string rendered;
        for (const TranslatedMessage& sub : *subMessages) {
            sub.substitute(rendered, translator, observer);
            RenderScope::charge(rendered.size());
            out += rendered;
        }
    }
    return out;
}

bool TranslatedMessage::substituteParam(const std::string& placeholder, std::u16string& out, Translator* translator,
                                        SubstitutionObserver* observer) const {
    const size_t colon = placeholder.find(':');
    const std::string name = placeholder.substr(0, colon);
    const std::string spec = colon == std::string::npos ? std::string() : placeholder.substr(colon + 1);
    for (const auto& entry : parameters) {
        if (entry.first != name) continue;
        entry.second.translate(spec, out, translator, observer);
        if (observer != nullptr) observer->parameterSubstituted(name, out, translator);
        return true;
    }
    return false;
}
