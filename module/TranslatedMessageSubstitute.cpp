#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "module/TranslatedMessage.h"
#include "module/Translator.h"
#include "util/Exceptions.h"
#include "util/Locale.h"
#include "util/StringUtils.h"

namespace {

using Param = TranslatedMessage::Param;
constexpr size_t npos = std::u16string_view::npos;

// What a message holds, counted about as it is stored: texts and names by
// their length, numbers by their width, one more for each item.
size_t heldUnits(const TranslatedMessage& message);

size_t heldUnits(const Param& param) {
    switch (param.type) {
    case Param::String: return 1 + param.stringValue->text.size();
    case Param::Message: return heldUnits(*param.messageValue);
    case Param::Real: return 8;
    default: return 4;
    }
}

size_t heldUnits(const TranslatedMessage& message) {
    size_t units = 1 + message.text.size();
    for (const auto& entry : message.parameters) units += 1 + entry.first.size() + heldUnits(entry.second);
    if (message.subMessages != nullptr)
        for (const TranslatedMessage& sub : *message.subMessages) units += heldUnits(sub);
    return units;
}

std::string narrowLowBytes(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char16_t unit : text) result.push_back(static_cast<char>(unit & 0xFF));
    return result;
}

// Parameters by name, the first of equal names first; a sorted list keeps
// every lookup logarithmic whatever names the data brings.
class ParamIndex {
public:
    explicit ParamIndex(const TranslatedMessage& message) {
        entries.reserve(message.parameters.size());
        for (const auto& entry : message.parameters) entries.emplace_back(entry.first, &entry.second);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }
    const Param* find(std::string_view name) const {
        const auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                            [](const Entry& entry, std::string_view key) { return entry.first < key; });
        return found != entries.end() && found->first == name ? found->second : nullptr;
    }

private:
    using Entry = std::pair<std::string_view, const Param*>;
    std::vector<Entry> entries;
};

// One rendering, from a message, placeholder or parameter the caller hands
// in down to every nested level. Everything is appended to one output, so no
// text is shifted per placeholder or copied per level, and the work (units
// written, placeholders consumed, texts scanned, messages entered) is counted
// against a budget relative to what the rendered data holds.
class Rendering {
public:
    Rendering(size_t held, Translator* translator, SubstitutionObserver* observer)
        : remaining(std::max(TranslatedMessage::renderFloor, TranslatedMessage::renderFactor * held)),
          translator(translator),
          observer(observer) {}

    void message(const TranslatedMessage& message, std::u16string& out);
    bool placeholder(const TranslatedMessage& message, const std::string& placeholder, std::u16string& out);
    void param(const Param& param, const std::string& unitList, std::u16string& out);

private:
    void charge(size_t units) {
        if (units > remaining) throw QVS::Exception(u"TranslatedMessage::substitute Output too large");
        remaining -= units;
    }
    void append(std::u16string& out, std::u16string_view text) {
        charge(text.size());
        out.append(text);
    }
    // A translator's text is input the budget could not see in advance; it
    // counts once for each message or string it stands for.
    void credit(const void* owner, size_t units) {
        if (credited.insert(owner).second) remaining += TranslatedMessage::renderFactor * units;
    }
    void placeholders(const TranslatedMessage& message, std::u16string_view text, std::u16string& out);
    const Param* find(const TranslatedMessage& message, std::string_view name);

    size_t remaining;
    Translator* translator;
    SubstitutionObserver* observer;
    std::unordered_map<const TranslatedMessage*, ParamIndex> indexes;
    std::unordered_set<const void*> credited;
};

void Rendering::message(const TranslatedMessage& message, std::u16string& out) {
    charge(1);
    std::u16string translated;
    std::u16string_view text = message.text;
    if (message.id != 0 && translator != nullptr) {
        translator->translate(message.id, message.text, translated);
        credit(&message, translated.size());
        text = translated;
    }
    if (text.empty() && message.subMessages == nullptr) return;

    if (message.plural) {
        const size_t bar = text.find(u'|');
        if (bar == npos) throw QVS::Exception(u"TranslatedMessage::substitute Error in Plural");
        charge(bar + 1);  // scanned, whichever form is taken
        bool singular = false;
        if (!message.parameters.empty()) {
            const Param& first = message.parameters.front().second;
            singular = (first.type == Param::Signed && first.signedValue == 1) ||
                       (first.type == Param::Unsigned && first.unsignedValue == 1);
        }
        text = singular ? text.substr(0, bar) : text.substr(bar + 1);
    }

    if (!message.parameters.empty() && (text.find(u"%^") != npos || text.find(u"%!") != npos))
        placeholders(message, text, out);
    else
        append(out, text);

    if (message.subMessages != nullptr)
        for (const TranslatedMessage& sub : *message.subMessages) this->message(sub, out);
}

// Placeholders are found in the message's own text only: a rendered
// parameter is never scanned again, and a dropped one leaves no trace.
void Rendering::placeholders(const TranslatedMessage& message, std::u16string_view text, std::u16string& out) {
    size_t written = 0;  // the text before this is in out
    size_t pos = 0;
    while ((pos = text.find(u'%', pos)) != npos) {
        size_t close = npos;
        if (pos + 1 < text.size() && text[pos + 1] == u'^') {
            close = text.find(u'%', pos + 2);
            if (close != npos && text[close - 1] != u'^') close = npos;
        }
        if (close == npos) {
            ++pos;
            continue;
        }
        append(out, text.substr(written, pos - written));
        charge(close + 1 - pos);
        // "%^name^%"; in "%^%" the two carets are one and the name is empty.
        const size_t nameStart = pos + 2;
        const size_t nameLength = close - 1 > nameStart ? close - 1 - nameStart : 0;
        placeholder(message, narrowLowBytes(text.substr(nameStart, nameLength)), out);
        pos = written = close + 1;
    }
    append(out, text.substr(written));
}

bool Rendering::placeholder(const TranslatedMessage& message, const std::string& placeholder, std::u16string& out) {
    const size_t colon = placeholder.find(':');
    const std::string name = placeholder.substr(0, colon);
    const Param* found = find(message, name);
    if (found == nullptr) return false;
    const size_t start = out.size();
    param(*found, colon == std::string::npos ? std::string() : placeholder.substr(colon + 1), out);
    if (observer != nullptr) observer->parameterSubstituted(name, out.substr(start), translator);
    return true;
}

// Short lists are searched in order; longer ones through an index built once
// per message and rendering, however often the message is rendered.
const Param* Rendering::find(const TranslatedMessage& message, std::string_view name) {
    if (message.parameters.size() <= 8) {
        for (const auto& entry : message.parameters)
            if (entry.first == name) return &entry.second;
        return nullptr;
    }
    auto found = indexes.find(&message);
    if (found == indexes.end()) found = indexes.emplace(&message, ParamIndex(message)).first;
    return found->second.find(name);
}

void Rendering::param(const Param& param, const std::string& unitList, std::u16string& out) {
    std::u16string text;
    switch (param.type) {
    case Param::Signed:
        if (unitList.empty() || !Param::convertUnits(double(param.signedValue), unitList, text, translator))
            text = QVS::toWide(localeOf(translator).formatSigned(param.signedValue));
        break;
    case Param::Unsigned:
        if (unitList.empty() || !Param::convertUnits(double(param.unsignedValue), unitList, text, translator))
            text = QVS::toWide(localeOf(translator).formatUnsigned(param.unsignedValue));
        break;
    case Param::Real:
        // Deliberately the default locale, not the translator's.
        if (unitList.empty() || !Param::convertUnits(param.realValue, unitList, text, translator))
            text = QVS::toWide(QVS::Locale::getDefault().formatDouble(param.realValue, 2, 0));
        break;
    case Param::String: {
        const TranslatedString& string = *param.stringValue;
        if (string.id == 0 || translator == nullptr) return append(out, string.text);
        string.translate(text, translator);
        credit(&string, text.size());
        break;
    }
    case Param::Message:
        return message(*param.messageValue, out);
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::translate not implemented");
    }
    append(out, text);
}

}  // namespace

std::u16string& TranslatedMessage::Param::translate(const std::string& unitList, std::u16string& out,
                                                    Translator* translator, SubstitutionObserver* observer) const {
    Rendering rendering(heldUnits(*this), translator, observer);
    std::u16string result;
    rendering.param(*this, unitList, result);
    out.swap(result);
    return out;
}

std::u16string& TranslatedMessage::substitute(std::u16string& out, Translator* translator) const {
    return substitute(out, translator, nullptr);
}

std::u16string& TranslatedMessage::substitute(std::u16string& out, Translator* translator,
                                              SubstitutionObserver* observer) const {
    Rendering rendering(heldUnits(*this), translator, observer);
    std::u16string result;
    rendering.message(*this, result);
    out.swap(result);
    return out;
}

bool TranslatedMessage::substituteParam(const std::string& placeholder, std::u16string& out, Translator* translator,
                                        SubstitutionObserver* observer) const {
    Rendering rendering(heldUnits(*this), translator, observer);
    std::u16string result;
    if (!rendering.placeholder(*this, placeholder, result)) return false;
    out.swap(result);
    return true;
}
