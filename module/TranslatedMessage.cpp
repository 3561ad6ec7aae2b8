#include "module/TranslatedMessage.h"

#include <utility>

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
                to.subMessages = new SubMessages(from.subMessages->size());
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

// Emptied in place by pointer reversal: going down into a nested message
// that holds nested messages itself, the link to it (its parameter, or the
// list it is the last of) is turned to hold the message above, and turned
// back on the way up. Parameters and sub-messages are freed from the last,
// each once it holds no nested message, so no destructor reaches a third
// level and nothing is allocated: the teardown takes the same thread stack
// whatever the nesting, with memory left or not.
TranslatedMessage::~TranslatedMessage() {
    if (!holdsNested()) return;  // the members free what little there is
    TranslatedMessage* message = this;
    TranslatedMessage* above = nullptr;  // the message that holds message
    for (;;) {
        auto& params = message->parameters;
        while (!params.empty() && !holdsNestedHolder(params.back().second)) params.pop_back();
        if (!params.empty()) {
            Param& last = params.back().second;
            TranslatedMessage* const nested = last.messageValue;
            last.type = holdsMessageAbove;
            last.messageValue = above;
            above = message;
            message = nested;
            continue;
        }
        SubMessages* const subs = message->subMessages;
        if (subs != nullptr) {
            while (!subs->empty() && !subs->back().holdsNested()) subs->pop_back();
            if (!subs->empty()) {
                subs->above = above;
                above = message;
                message = &subs->back();
                continue;
            }
        }
        delete subs;
        message->subMessages = nullptr;
        if (above == nullptr) return;
        // Up again: the message above frees this one next. It goes on with
        // its parameters before its sub-messages, so whether it has
        // parameters left tells which of them led here.
        TranslatedMessage* const emptied = message;
        message = above;
        if (!message->parameters.empty()) {
            Param& last = message->parameters.back().second;
            above = last.messageValue;
            last.type = Param::Message;
            last.messageValue = emptied;
        } else {
            above = message->subMessages->above;
            message->subMessages->above = nullptr;
        }
    }
}

bool TranslatedMessage::holdsNested() const {
    if (subMessages != nullptr) return true;
    for (const auto& entry : parameters)
        if (entry.second.type == Param::Message) return true;
    return false;
}

bool TranslatedMessage::holdsNestedHolder(const Param& param) {
    return param.type == Param::Message && param.messageValue->holdsNested();
}

void TranslatedMessage::clear() {
    parameters.clear();
    delete subMessages;
    subMessages = nullptr;
}
