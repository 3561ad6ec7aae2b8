#include "module/TranslatedMessage.h"

#include <memory>
#include <new>

#include "util/Exceptions.h"

// ---- Param -----------------------------------------------------------------

TranslatedMessage::Param::Param() : signedValue(0) {}

TranslatedMessage::Param::Param(const Param& other) : type(None), signedValue(0) { copyValue(other, true); }

TranslatedMessage::Param::Param(Param&& other) noexcept : type(None), signedValue(0) { takeValue(other); }

TranslatedMessage::Param& TranslatedMessage::Param::operator=(const Param& other) {
    if (this != &other) {
        Param copy(other);  // deep copy first, so a failure leaves this intact
        DestroyValue();
        takeValue(copy);
    }
    return *this;
}

TranslatedMessage::Param::~Param() {
    // Only types 0 to 5 can be built; a destructor never throws.
    if (type == String)
        delete stringValue;
    else if (type == Message)
        delete messageValue;
}

// Only the member the type names holds a value; the others are never read.
void TranslatedMessage::Param::copyNumber(const Param& other) noexcept {
    switch (other.type) {
    case Signed:
        signedValue = other.signedValue;
        break;
    case Unsigned:
        unsignedValue = other.unsignedValue;
        break;
    case Real:
        realValue = other.realValue;
        break;
    default:
        break;
    }
}

void TranslatedMessage::Param::copyValue(const Param& other, bool deep) {
    switch (other.type) {
    case None:
    case Signed:
    case Unsigned:
    case Real:
        copyNumber(other);
        break;
    case String:
        stringValue = new TranslatedString(*other.stringValue);
        break;
    case Message:
        messageValue = deep ? new TranslatedMessage(*other.messageValue) : new TranslatedMessage();
        break;
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::_debug not implemented");
    }
    type = other.type;
}

void TranslatedMessage::Param::takeValue(Param& other) noexcept {
    if (other.type == String)
        stringValue = other.stringValue;
    else if (other.type == Message)
        messageValue = other.messageValue;
    else
        copyNumber(other);
    type = other.type;
    other.type = None;
    other.signedValue = 0;
}

void TranslatedMessage::Param::DestroyValue() {
    switch (type) {
    case None:
    case Signed:
    case Unsigned:
    case Real:
        break;
    case String:
        delete stringValue;
        break;
    case Message:
        delete messageValue;
        break;
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::DestroyValue not implemented");
    }
    type = None;
    signedValue = 0;
}

TranslatedMessage::Param TranslatedMessage::Param::makeSigned(int32_t value) {
    Param p;
    p.type = Signed;
    p.signedValue = value;
    return p;
}

TranslatedMessage::Param TranslatedMessage::Param::makeUnsigned(uint32_t value) {
    Param p;
    p.type = Unsigned;
    p.unsignedValue = value;
    return p;
}

TranslatedMessage::Param TranslatedMessage::Param::makeReal(double value) {
    Param p;
    p.type = Real;
    p.realValue = value;
    return p;
}

TranslatedMessage::Param TranslatedMessage::Param::makeString(const TranslatedString& value) {
    Param p;
    p.stringValue = new TranslatedString(value);
    p.type = String;
    return p;
}

TranslatedMessage::Param TranslatedMessage::Param::makeMessage(const TranslatedMessage& value) {
    Param p;
    p.messageValue = new TranslatedMessage(value);
    p.type = Message;
    return p;
}

// ---- TranslatedMessage -----------------------------------------------------

TranslatedMessage::TranslatedMessage() = default;

// Level by level from a list of the messages still to fill, each already
// owned by the copy, so a failure leaves a whole (if partial) tree to free.
TranslatedMessage::TranslatedMessage(const TranslatedMessage& other) {
    std::vector<std::pair<const TranslatedMessage*, TranslatedMessage*>> pending{{&other, this}};
    try {
        while (!pending.empty()) {
            const TranslatedMessage& from = *pending.back().first;
            TranslatedMessage& to = *pending.back().second;
            pending.pop_back();
            to.plural = from.plural;
            to.id = from.id;
            to.text = from.text;
            to.parameters.reserve(from.parameters.size());
            for (const auto& entry : from.parameters) {
                to.parameters.emplace_back(entry.first, Param());
                Param& param = to.parameters.back().second;
                param.copyValue(entry.second, false);
                if (param.type == Param::Message) pending.emplace_back(entry.second.messageValue, param.messageValue);
            }
            if (from.subMessages != nullptr) {
                to.subMessages = new std::vector<TranslatedMessage>(from.subMessages->size());
                for (size_t i = 0; i < from.subMessages->size(); ++i)
                    pending.emplace_back(&(*from.subMessages)[i], &(*to.subMessages)[i]);
            }
        }
    } catch (...) {
        clear();
        throw;
    }
}

TranslatedMessage::TranslatedMessage(TranslatedMessage&& other) noexcept
    : plural(other.plural),
      id(other.id),
      text(std::move(other.text)),
      parameters(std::move(other.parameters)),
      subMessages(other.subMessages) {
    other.subMessages = nullptr;
}

TranslatedMessage& TranslatedMessage::operator=(const TranslatedMessage& other) {
    if (this != &other) {
        TranslatedMessage copy(other);
        plural = copy.plural;
        id = copy.id;
        text.swap(copy.text);
        parameters.swap(copy.parameters);
        std::swap(subMessages, copy.subMessages);
    }
    return *this;
}

// Nested messages that hold nested messages themselves are moved out into a
// list and destroyed from there once they hold none, so no destructor ever
// reaches a third level.
TranslatedMessage::~TranslatedMessage() {
    if (holdsNested()) {
        std::vector<TranslatedMessage> pending;
        try {
            releaseNested(pending);
            while (!pending.empty()) {
                TranslatedMessage last(std::move(pending.back()));
                pending.pop_back();
                last.releaseNested(pending);
            }
        } catch (const std::bad_alloc&) {
            // No room for the list: what is left goes one level per call.
        }
    }
    delete subMessages;
    subMessages = nullptr;
}

bool TranslatedMessage::holdsNested() const {
    if (subMessages != nullptr) return true;
    for (const auto& entry : parameters)
        if (entry.second.type == Param::Message) return true;
    return false;
}

void TranslatedMessage::releaseNested(std::vector<TranslatedMessage>& pending) {
    for (auto& entry : parameters) {
        Param& param = entry.second;
        if (param.type != Param::Message) continue;
        if (param.messageValue->holdsNested()) pending.push_back(std::move(*param.messageValue));
        param.DestroyValue();
    }
    if (subMessages != nullptr) {
        for (TranslatedMessage& sub : *subMessages)
            if (sub.holdsNested()) pending.push_back(std::move(sub));
        delete subMessages;
        subMessages = nullptr;
    }
}

void TranslatedMessage::clear() {
    parameters.clear();
    delete subMessages;
    subMessages = nullptr;
}
