#include <algorithm>
#include <memory>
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
size_t ownUnits(const Param& param) {
    switch (param.type) {
    case Param::String: return 1 + param.stringValue->text.size();
    case Param::Message: return 0;  // counted as a message
    case Param::Real: return 8;
    default: return 4;
    }
}

size_t heldUnits(const TranslatedMessage& root) {
    size_t units = 0;
    std::vector<const TranslatedMessage*> pending;  // nested messages still to count
    for (const TranslatedMessage* message = &root;;) {
        units += 1 + message->text.size();
        for (const auto& entry : message->parameters) {
            units += 1 + entry.first.size() + ownUnits(entry.second);
            if (entry.second.type == Param::Message) pending.push_back(entry.second.messageValue);
        }
        if (message->subMessages != nullptr)
            for (const TranslatedMessage& sub : *message->subMessages) pending.push_back(&sub);
        if (pending.empty()) return units;
        message = pending.back();
        pending.pop_back();
    }
}

size_t heldUnits(const Param& param) {
    return ownUnits(param) + (param.type == Param::Message ? heldUnits(*param.messageValue) : 0);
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
// against a budget relative to what the rendered data holds. The messages it
// is in are kept in a list, not in calls, so any nesting takes the same stack.
class Rendering {
public:
    // Renders from root, a message or a parameter: what it holds sets the budget.
    template <class Root>
    Rendering(const Root& root, Translator* translator, SubstitutionObserver* observer)
        : held([](const void* root) { return heldUnits(*static_cast<const Root*>(root)); }),
          root(&root),
          translator(translator),
          observer(observer) {}

    void message(const TranslatedMessage& message, std::u16string& out);
    bool placeholder(const TranslatedMessage& message, const std::string& placeholder, std::u16string& out);
    void param(const Param& param, const std::string& unitList, std::u16string& out);

private:
    // A message being rendered: its text, scanned for placeholders up to a
    // nested message that one of them renders, then its sub-messages.
    struct Level {
        const TranslatedMessage* message;
        std::u16string_view text;
        std::unique_ptr<std::u16string> translated;  // the text, when a translator gave it
        bool scanning = false;
        size_t pos = 0;      // the scan goes on here
        size_t written = 0;  // the text before this is in out
        size_t subMessagesDone = 0;
        // The parameter this message is the value of, for the observer.
        bool observed = false;
        std::string name;
        size_t start = 0;
    };
    // A parameter that a placeholder names, and the unit list it gives.
    struct Named {
        const Param* param = nullptr;
        std::string name;
        std::string unitList;
    };

    void charge(size_t units) {
        if (units > remaining) grow(units);
        remaining -= units;
    }
    // The budget starts at the floor; what the data holds is counted only
    // when a rendering gets that far, which few do.
    void grow(size_t units) {
        if (held != nullptr) {
            const size_t budget = std::max(TranslatedMessage::renderFloor, TranslatedMessage::renderFactor * held(root));
            remaining += budget - TranslatedMessage::renderFloor;
            held = nullptr;
        }
        if (units > remaining) throw QVS::Exception(u"TranslatedMessage::substitute Output too large");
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
    void enter(const TranslatedMessage& message, std::u16string& out, Named* observed);
    void run(std::u16string& out);
    const TranslatedMessage* scan(Level& level, std::u16string& out, Named& nested);
    Named named(const TranslatedMessage& message, const std::string& placeholder);
    const Param* find(const TranslatedMessage& message, std::string_view name);
    void scalar(const Param& param, const std::string& unitList, std::u16string& out);
    void observe(const std::string& name, const std::u16string& out, size_t start) {
        if (observer != nullptr) observer->parameterSubstituted(name, out.substr(start), translator);
    }

    size_t (*held)(const void* root);  // none once counted
    const void* root;
    size_t remaining = TranslatedMessage::renderFloor;
    Translator* translator;
    SubstitutionObserver* observer;
    std::vector<Level> levels;
    std::unordered_map<const TranslatedMessage*, ParamIndex> indexes;
    std::unordered_set<const void*> credited;
};

void Rendering::message(const TranslatedMessage& message, std::u16string& out) {
    enter(message, out, nullptr);
    run(out);
}

// Starts a message: picks its text and form, and appends the text at once
// unless placeholders are to be looked for. Only a message with more to
// render, placeholders or sub-messages, becomes a level for run.
void Rendering::enter(const TranslatedMessage& message, std::u16string& out, Named* observed) {
    charge(1);
    const size_t start = out.size();
    std::unique_ptr<std::u16string> translated;
    std::u16string_view text = message.text;
    if (message.id != 0 && translator != nullptr) {
        translated = std::make_unique<std::u16string>();
        translator->translate(message.id, message.text, *translated);
        credit(&message, translated->size());
        text = *translated;
    }
    bool scanning = false;
    // An empty text without sub-messages renders as nothing at all.
    if (!text.empty() || message.subMessages != nullptr) {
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
        scanning = !message.parameters.empty() && (text.find(u"%^") != npos || text.find(u"%!") != npos);
        if (!scanning) append(out, text);
    }
    if (!scanning && message.subMessages == nullptr) {
        if (observed != nullptr) observe(observed->name, out, start);
        return;
    }
    levels.reserve(8);  // most messages nest a few levels: room for them at once
    Level& level = levels.emplace_back();
    level.message = &message;
    level.text = text;
    level.translated = std::move(translated);  // the text stays where it is
    level.scanning = scanning;
    if (observed != nullptr) {
        level.observed = true;
        level.name = std::move(observed->name);
        level.start = start;
    }
}

void Rendering::run(std::u16string& out) {
    while (!levels.empty()) {
        Level& level = levels.back();  // not touched once a level is added
        if (level.scanning) {
            Named nested;
            if (const TranslatedMessage* inner = scan(level, out, nested)) {
                enter(*inner, out, &nested);
                continue;
            }
            level.scanning = false;
        }
        const std::vector<TranslatedMessage>* subMessages = level.message->subMessages;
        if (subMessages != nullptr && level.subMessagesDone < subMessages->size()) {
            enter((*subMessages)[level.subMessagesDone++], out, nullptr);
            continue;
        }
        if (!level.observed) {
            levels.pop_back();
            continue;
        }
        const std::string name = std::move(level.name);
        const size_t start = level.start;
        levels.pop_back();
        observe(name, out, start);
    }
}

// Placeholders are found in the message's own text only: a rendered
// parameter is never scanned again, and a dropped one leaves no trace.
const TranslatedMessage* Rendering::scan(Level& level, std::u16string& out, Named& nested) {
    const std::u16string_view text = level.text;
    size_t pos = level.pos;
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
        append(out, text.substr(level.written, pos - level.written));
        charge(close + 1 - pos);
        // "%^name^%"; in "%^%" the two carets are one and the name is empty.
        const size_t nameStart = pos + 2;
        const size_t nameLength = close - 1 > nameStart ? close - 1 - nameStart : 0;
        Named found = named(*level.message, narrowLowBytes(text.substr(nameStart, nameLength)));
        pos = level.pos = level.written = close + 1;
        if (found.param == nullptr) continue;
        if (found.param->type == Param::Message) {
            nested = std::move(found);
            return nested.param->messageValue;
        }
        const size_t start = out.size();
        scalar(*found.param, found.unitList, out);
        observe(found.name, out, start);
    }
    append(out, text.substr(level.written));
    return nullptr;
}

Rendering::Named Rendering::named(const TranslatedMessage& message, const std::string& placeholder) {
    const size_t colon = placeholder.find(':');
    Named result;
    result.name = placeholder.substr(0, colon);
    result.param = find(message, result.name);
    if (result.param != nullptr && colon != std::string::npos) result.unitList = placeholder.substr(colon + 1);
    return result;
}

bool Rendering::placeholder(const TranslatedMessage& message, const std::string& placeholder, std::u16string& out) {
    const Named found = named(message, placeholder);
    if (found.param == nullptr) return false;
    const size_t start = out.size();
    param(*found.param, found.unitList, out);
    observe(found.name, out, start);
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
    if (param.type == Param::Message) return message(*param.messageValue, out);
    scalar(param, unitList, out);
}

// Any parameter but a nested message.
void Rendering::scalar(const Param& param, const std::string& unitList, std::u16string& out) {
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
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::translate not implemented");
    }
    append(out, text);
}

}  // namespace

std::u16string& TranslatedMessage::Param::translate(const std::string& unitList, std::u16string& out,
                                                    Translator* translator, SubstitutionObserver* observer) const {
    Rendering rendering(*this, translator, observer);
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
    Rendering rendering(*this, translator, observer);
    std::u16string result;
    rendering.message(*this, result);
    out.swap(result);
    return out;
}

bool TranslatedMessage::substituteParam(const std::string& placeholder, std::u16string& out, Translator* translator,
                                        SubstitutionObserver* observer) const {
    Rendering rendering(*this, translator, observer);
    std::u16string result;
    if (!rendering.placeholder(*this, placeholder, result)) return false;
    out.swap(result);
    return true;
}
