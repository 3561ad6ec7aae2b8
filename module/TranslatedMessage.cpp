#include "module/TranslatedMessage.h"

#include "psio/QVPSBinDataReader.h"
#include "psio/QVPS_StringInputStream.h"
#include "util/Exceptions.h"

// ---- Param -----------------------------------------------------------------

TranslatedMessage::Param::Param() : signedValue(0) {}

TranslatedMessage::Param::Param(const Param& other) : type(None), signedValue(0) { copyValue(other); }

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

void TranslatedMessage::Param::copyValue(const Param& other) {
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
        messageValue = new TranslatedMessage(*other.messageValue);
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

void TranslatedMessage::Param::fromData(QVPSBinDataReader& reader) { fromDataAt(reader, 0); }

// A number's type is set, and its value zero, before the value is read: a
// read that fails leaves a parameter of that type and a defined value.
void TranslatedMessage::Param::fromDataAt(QVPSBinDataReader& reader, int depth) {
    DestroyValue();
    const uint8_t kind = reader.PeekUChar();
    switch (kind) {
    case 1:
        reader.ReadUChar();
        type = Signed;
        signedValue = 0;
        reader.GetSignedLong(signedValue);
        break;
    case 2:
        reader.ReadUChar();
        type = Unsigned;
        unsignedValue = 0;
        reader.GetUnsignedLong(unsignedValue);
        break;
    case 3:
        reader.ReadUChar();
        type = Real;
        realValue = 0;
        reader.GetDouble(realValue);
        break;
    case 4: {
        reader.ReadUChar();
        stringValue = new TranslatedString();
        type = String;
        reader.GetSignedLong(stringValue->id);
        reader.GetUnicodeString(stringValue->text);
        break;
    }
    case 5:
    case 6:
        // The kind byte is the nested message's own tag.
        messageValue = new TranslatedMessage();
        type = Message;
        messageValue->fromDataAt(reader, depth + 1);
        break;
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::_debug not implemented");
    }
}

// ---- TranslatedMessage -----------------------------------------------------

TranslatedMessage::TranslatedMessage() = default;

TranslatedMessage::TranslatedMessage(const TranslatedMessage& other)
    : plural(other.plural), id(other.id), text(other.text), parameters(other.parameters) {
    if (other.subMessages != nullptr) subMessages = new std::vector<TranslatedMessage>(*other.subMessages);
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

TranslatedMessage::~TranslatedMessage() {
    delete subMessages;
    subMessages = nullptr;
}

void TranslatedMessage::clear() {
    parameters.clear();
    delete subMessages;
    subMessages = nullptr;
}

void TranslatedMessage::fromData(QVPSBinDataReader& reader) { fromDataAt(reader, 0); }

void TranslatedMessage::fromBuffer(const std::string& bytes) {
    QVPS_StringInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    QVPSBinDataReader reader(stream);
    fromData(reader);
}

void TranslatedMessage::fromDataAt(QVPSBinDataReader& reader, int depth) {
    // Stored messages come from outside: deep nesting must fail, not exhaust the stack.
    if (depth > maxNesting) throw QVS::Exception(u"TranslatedMessage::fromData nesting too deep");
    clear();
    const uint8_t tag = reader.PeekUChar();
    if (tag == 4) {
        reader.ReadUChar();
        reader.GetSignedLong(id);
        reader.GetUnicodeString(text);
        return;
    }
    if (tag != 5 && tag != 6) throw QVS::Exception(u"TranslatedMessage::fromData type check");
    reader.ReadUChar();
    plural = (tag == 6);
    reader.GetSignedLong(id);
    reader.GetUnicodeString(text);
    uint32_t n = 0;
    reader.GetUnsignedLong(n);
    // Counts are not trusted for reserving: every entry costs input bytes.
    for (uint32_t i = 0; i < n; ++i) {
        parameters.emplace_back();
        std::pair<std::string, Param>& entry = parameters.back();
        reader.GetASCIIString(entry.first);
        entry.second.fromDataAt(reader, depth);
    }
    if (plural) return;
    uint32_t m = 0;
    reader.GetUnsignedLong(m);
    if (m == 0) return;
    subMessages = new std::vector<TranslatedMessage>();
    for (uint32_t i = 0; i < m; ++i) {
        subMessages->emplace_back();
        subMessages->back().fromDataAt(reader, depth + 1);
    }
}
