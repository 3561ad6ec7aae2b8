#include <vector>

#include "module/TranslatedMessage.h"
#include "psio/QVPSBinDataReader.h"
#include "psio/QVPS_StringInputStream.h"
#include "util/Exceptions.h"

// Reads stored messages with the levels it is in kept on the heap: a nested
// message is entered where its tag stands and its parent resumed after it,
// in the order of the stored bytes.
class StoredMessageReader {
public:
    explicit StoredMessageReader(QVPSBinDataReader& reader) : reader(reader) {}

    void message(TranslatedMessage& message, int depth) {
        enter(message, depth);
        finish();
    }
    void param(TranslatedMessage::Param& param, int depth) {
        enterParam(param, depth);
        finish();
    }

private:
    using Param = TranslatedMessage::Param;

    // A message whose parameters, then sub-messages, are being read.
    struct Level {
        TranslatedMessage* message;
        int depth;
        uint32_t count;
        uint32_t read;
        bool subMessages;
    };

    // Reads the message's head; a level follows when more can come.
    void enter(TranslatedMessage& message, int depth);
    void enterParam(Param& param, int depth);
    void finish();

    QVPSBinDataReader& reader;
    std::vector<Level> levels;
};

void StoredMessageReader::enter(TranslatedMessage& message, int depth) {
    // Stored messages come from outside: nesting past the cap is refused.
    if (depth > TranslatedMessage::maxNesting) throw QVS::Exception(u"TranslatedMessage::fromData nesting too deep");
    message.clear();
    const uint8_t tag = reader.PeekUChar();
    if (tag == 4) {
        reader.ReadUChar();
        reader.GetSignedLong(message.id);
        reader.GetUnicodeString(message.text);
        return;
    }
    if (tag != 5 && tag != 6) throw QVS::Exception(u"TranslatedMessage::fromData type check");
    reader.ReadUChar();
    message.plural = (tag == 6);
    reader.GetSignedLong(message.id);
    reader.GetUnicodeString(message.text);
    uint32_t n = 0;
    reader.GetUnsignedLong(n);
    levels.reserve(8);  // most messages nest a few levels: room for them at once
    levels.push_back(Level{&message, depth, n, 0, false});
}

// A number's type is set, and its value zero, before the value is read: a
// read that fails leaves a parameter of that type and a defined value.
void StoredMessageReader::enterParam(Param& param, int depth) {
    param.DestroyValue();
    const uint8_t kind = reader.PeekUChar();
    switch (kind) {
    case 1:
        reader.ReadUChar();
        param.type = Param::Signed;
        param.signedValue = 0;
        reader.GetSignedLong(param.signedValue);
        break;
    case 2:
        reader.ReadUChar();
        param.type = Param::Unsigned;
        param.unsignedValue = 0;
        reader.GetUnsignedLong(param.unsignedValue);
        break;
    case 3:
        reader.ReadUChar();
        param.type = Param::Real;
        param.realValue = 0;
        reader.GetDouble(param.realValue);
        break;
    case 4:
        reader.ReadUChar();
        param.stringValue = new TranslatedString();
        param.type = Param::String;
        reader.GetSignedLong(param.stringValue->id);
        reader.GetUnicodeString(param.stringValue->text);
        break;
    case 5:
    case 6:
        // The kind byte is the nested message's own tag.
        param.messageValue = new TranslatedMessage();
        param.type = Param::Message;
        enter(*param.messageValue, depth + 1);
        break;
    default:
        throw QVS::Exception(u"TranslatedMessage::Param::_debug not implemented");
    }
}

// Each message read is already in its parent, so a failure half way leaves
// whatever was read before it, as one tree.
void StoredMessageReader::finish() {
    while (!levels.empty()) {
        // Entering a message adds a level: this one is not touched after that.
        Level& level = levels.back();
        TranslatedMessage& message = *level.message;
        if (!level.subMessages) {
            if (level.read < level.count) {
                ++level.read;
                // Counts are not trusted for reserving: every entry costs input bytes.
                message.parameters.emplace_back();
                std::pair<std::string, Param>& entry = message.parameters.back();
                reader.GetASCIIString(entry.first);
                enterParam(entry.second, level.depth);
                continue;
            }
            uint32_t m = 0;
            if (!message.plural) reader.GetUnsignedLong(m);
            if (m == 0) {
                levels.pop_back();
                continue;
            }
            message.subMessages = new TranslatedMessage::SubMessages();
            level = Level{&message, level.depth, m, 0, true};
        }
        if (level.read < level.count) {
            ++level.read;
            message.subMessages->emplace_back();
            enter(message.subMessages->back(), level.depth + 1);
            continue;
        }
        levels.pop_back();
    }
}

void TranslatedMessage::fromData(QVPSBinDataReader& reader) { StoredMessageReader(reader).message(*this, 0); }

void TranslatedMessage::fromBuffer(const std::string& bytes) {
    QVPS_StringInputStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    QVPSBinDataReader reader(stream);
    fromData(reader);
}

void TranslatedMessage::Param::fromData(QVPSBinDataReader& reader) { StoredMessageReader(reader).param(*this, 0); }
