/*
 * Records a parser's SAX events as packed bytes in chunks and replays them on another handler. The
 * recorder reserves room for each event with Room, which hands a full chunk to the queue through
 * Flush before taking a fresh one. QV_XMLReplaySAXEvents pops chunks, decodes records in order and
 * recycles each chunk once all its records are delivered. Each record is a 32-bit tag followed by
 * its fields: start tags carry an attribute count, the name and name/value pairs; characters carry
 * their text; end tags and the document's end carry nothing.
 */
#include "xml/inc/QV_XMLSAXEventQueue.h"

#include <cstring>
#include <new>
#include <utility>

#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

namespace X = XERCES_CPP_NAMESPACE;

namespace {

// Events are gathered into chunks of this size before they are handed over:
// big enough that the hand-over costs little, small enough that the builder
// starts early and the queue holds little of the document.
constexpr uint32_t kChunkBytes = 128 * 1024;

// Tags start at 1; replay treats any tag other than the first three as the document's end.
enum Event : uint32_t { kStartElement = 1, kCharacters, kEndElement, kEndDocument };

// Every field is a 32-bit count or zero-terminated UTF-16 text, so text
// stays aligned for XMLCh; counts are copied in and out bytewise.
inline uint64_t textBytes(uint64_t length)
{
    // The terminator is counted: with 2-byte XMLCh, text of length 3 takes 8 bytes.
    return (length + 1) * sizeof(XMLCh);
}

inline void put(uint8_t*& at, uint32_t value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

inline void putText(uint8_t*& at, const XMLCh* text, uint32_t length)
{
    put(at, length);
    // Copies length + 1 units, so the source must hold a terminator at index length.
    std::memcpy(at, text, (length + 1) * sizeof(XMLCh));   // with its terminator
    at += textBytes(length);
}

// A start tag's attributes as they lie in a chunk.
class ChunkAttributeList : public X::AttributeList {
public:
    std::vector<const XMLCh*> names;
    std::vector<const XMLCh*> values;

    XMLSize_t getLength() const override { return names.size(); }
    const XMLCh* getName(const XMLSize_t index) const override { return names[index]; }
    // The record keeps no attribute types, so every attribute reports CDATA.
    const XMLCh* getType(const XMLSize_t) const override { return u"CDATA"; }
    const XMLCh* getValue(const XMLSize_t index) const override { return values[index]; }
    const XMLCh* getType(const XMLCh* const) const override { return u"CDATA"; }
    // A linear search by name; a name that is not present gives null.
    const XMLCh* getValue(const XMLCh* const name) const override
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (X::XMLString::equals(names[i], name))
                return values[i];
        return nullptr;
    }
    // Lookups by narrow name always give null.
    const XMLCh* getValue(const char* const) const override { return nullptr; }
};

uint32_t take(const uint8_t*& at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Zero-terminated text; `length` gets its length.
const XMLCh* takeText(const uint8_t*& at, uint32_t& length)
{
    length = take(at);
    const XMLCh* text = reinterpret_cast<const XMLCh*>(at);
    at += textBytes(length);
    return text;
}

}  // namespace

void QV_XMLSAXEventRecorder::Flush()
{
    // An empty chunk is not pushed; a refused push becomes a SAXParseException so the parse stops.
    if (chunk && chunk->used > 0 && !queue.Push(std::move(chunk)))
        throw X::SAXParseException(u"reader gone", u"", u"", 0, 0);
    // Dropping the chunk either way makes the next Room take a fresh one.
    chunk.reset();
}

uint8_t* QV_XMLSAXEventRecorder::Room(uint64_t bytes)
{
    // Lengths are stored in 32 bits, so an event larger than that is refused.
    if (bytes > UINT32_MAX)
        throw std::bad_alloc();
    // An event never spans two chunks: when the rest of the chunk is too small, it is handed over
    // first.
    if (chunk && chunk->capacity - chunk->used < bytes)
        Flush();
    if (!chunk)
        chunk = queue.Fresh(bytes > kChunkBytes ? static_cast<uint32_t>(bytes) : kChunkBytes);
    uint8_t* at = chunk->data + chunk->used;
    chunk->used += static_cast<uint32_t>(bytes);
    return at;
}

void QV_XMLSAXEventRecorder::characters(const XMLCh* chars, XMLSize_t length)
{
    // Tag, length and terminated text: 5 characters take 8 + 12 = 20 bytes.
    uint8_t* at = Room(2 * sizeof(uint32_t) + textBytes(length));
    put(at, kCharacters);
    put(at, static_cast<uint32_t>(length));
    // The parser's text need not be terminated, so the terminator is written separately, letting
    // replay hand out zero-terminated text.
    std::memcpy(at, chars, length * sizeof(XMLCh));
    reinterpret_cast<XMLCh*>(at)[length] = 0;
}

void QV_XMLSAXEventRecorder::endDocument()
{
    uint8_t* at = Room(sizeof(uint32_t));
    put(at, kEndDocument);
}

void QV_XMLSAXEventRecorder::endElement(const XMLCh*)
{
    uint8_t* at = Room(sizeof(uint32_t));
    // The end tag's name is not recorded; replay passes an empty name.
    put(at, kEndElement);
}

void QV_XMLSAXEventRecorder::startElement(const XMLCh* name, X::AttributeList& attributes)
{
    const XMLSize_t count = attributes.getLength();
    const XMLSize_t nameLength = X::XMLString::stringLen(name);
    // The whole record is sized first so one Room call holds it: tag, count and name length make
    // three words.
    uint64_t bytes = 3 * sizeof(uint32_t) + textBytes(nameLength);
    // texts is a member reused across start tags; the pointers it holds are used only within this
    // call.
    texts.clear();
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLCh* attributeName = attributes.getName(i);
        const XMLCh* value = attributes.getValue(i);
        const XMLSize_t nameChars = X::XMLString::stringLen(attributeName);
        const XMLSize_t valueChars = X::XMLString::stringLen(value);
        texts.push_back({attributeName, nameChars});
        texts.push_back({value, valueChars});
        bytes += 2 * sizeof(uint32_t) + textBytes(nameChars) + textBytes(valueChars);
    }
    uint8_t* at = Room(bytes);
    put(at, kStartElement);
    put(at, static_cast<uint32_t>(count));
    putText(at, name, static_cast<uint32_t>(nameLength));
    for (const auto& [text, length] : texts)
        putText(at, text, static_cast<uint32_t>(length));
}

void QV_XMLReplaySAXEvents(QVPS_ChunkQueue& queue, X::DocumentHandler& handler)
{
    ChunkAttributeList attributes;
    // The loop ends when Pop gives an empty pointer.
    while (QVPS_ChunkPtr chunk = queue.Pop()) {
        const uint8_t* at = chunk->data;
        const uint8_t* end = at + chunk->used;
        while (at < end) {
            uint32_t length = 0;
            // length is reused by every takeText; only the characters case reads it afterwards.
            switch (take(at)) {
            case kStartElement: {
                const uint32_t count = take(at);
                const XMLCh* name = takeText(at, length);
                // The vectors are reused across start tags; their pointers point into the chunk
                // and stay valid only while it is held.
                attributes.names.resize(count);
                attributes.values.resize(count);
                for (uint32_t i = 0; i < count; ++i) {
                    attributes.names[i] = takeText(at, length);
                    attributes.values[i] = takeText(at, length);
                }
                handler.startElement(name, attributes);
                break;
            }
            case kCharacters: {
                const XMLCh* text = takeText(at, length);
                handler.characters(text, length);
                break;
            }
            case kEndElement:
                // The name was not recorded, so the handler gets an empty one.
                handler.endElement(u"");
                break;
            default:
                handler.endDocument();
                break;
            }
        }
        // Recycled only after every record in it is delivered, since the delivered text pointed
        // into it.
        queue.Recycle(std::move(chunk));
    }
}
