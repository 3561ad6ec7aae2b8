#include "xml/inc/QV_XMLWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "psio/QVPS_OutputWriter.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_UTF8OutputWriter.h"
#include "psutil/QVPSAtom.h"
#include "util/Exceptions.h"
#include "xml/QV_XMLEscapeScan.h"
#include "xml/inc/Base64Encoder.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceCollector.h"
#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/XMLPD_Base.h"
#include "xml/inc/XMLPD_URI.h"

using QV_XMLEscapeScan::needsEscape;
using QV_XMLEscapeScan::nextEscape;

namespace {

enum class Context { Text, Attribute, CDATA };

// Units that are no XML 1.0 character: no reader would accept them.
bool isControl(char16_t u)
{
    return (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u >= 0xFFFE;
}

// "[0x1f]": characters that XML 1.0 text cannot hold are shown by value.
void putControl(QVPS_OutputWriter& out, char16_t u)
{
    char buffer[12];
    int n = std::snprintf(buffer, sizeof buffer, "[0x%x]", static_cast<unsigned>(u));
    out.PutChars(buffer, static_cast<uint32_t>(n));
}

// Replacements are ASCII: their bytes go out as they are, like the markup.
void putLiteral(QVPS_OutputWriter& out, const char* text)
{
    out.PutBytes(text, static_cast<uint32_t>(std::strlen(text)));
}

// The replacement of one unit in the text or attribute context, or null
// when it goes out unchanged.
const char* replacement(char16_t u, Context context)
{
    switch (u) {
    case 0x09: return context == Context::Attribute ? "&#x9;" : nullptr;
    case 0x0A: return context == Context::Attribute ? "&#xA;" : "\r\n";
    case 0x0D: return context == Context::Attribute ? "&#xD;" : nullptr;
    case u'"': return "&quot;";
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";
    default: return nullptr;
    }
}

// Escapes UTF-16 text; runs that need nothing go out in one call, and plain
// ASCII through the UTF-8 writer's one-pass path.
void putEscaped(QVPS_OutputWriter& out, QVPS_UTF8OutputWriter* utf8, const char16_t* text, unsigned length,
                Context context)
{
    // The UTF-8 writer's plain units are exactly the ASCII ones that need
    // no escape here.
    unsigned runStart = 0;
    if (utf8 != nullptr)
        runStart = utf8->PutPlainASCII(text, length);
    unsigned i = runStart;
    while ((i = nextEscape(text, i, length)) < length) {
        const char16_t u = text[i];
        const char* r = nullptr;
        const bool control = isControl(u);
        if (!control) {
            r = replacement(u, context);
            if (r == nullptr) {
                ++i;
                continue;
            }
        }
        if (i > runStart)
            out.PutUnicodeChars(text + runStart, i - runStart);
        if (control)
            putControl(out, u);
        else if (utf8 != nullptr)
            utf8->Append(r, static_cast<uint32_t>(std::strlen(r)));
        else
            putLiteral(out, r);
        runStart = ++i;
        if (utf8 != nullptr) {
            i += utf8->PutPlainASCII(text + i, length - i);
            runStart = i;
        }
    }
    if (length > runStart)
        out.PutUnicodeChars(text + runStart, length - runStart);
}

// Markup pieces gathered in few steps: a tag is several short pieces, and
// each call to the output writer costs more than copying them. With a UTF-8
// writer they go straight into its buffer, otherwise into one on the stack.
// A name holding a pair of surrogates in modified UTF-8 goes through
// writeName, which rewrites it.
class Markup {
public:
    Markup(QVPS_OutputWriter& out, QVPS_UTF8OutputWriter* utf8) : out(out), utf8(utf8) {}
    ~Markup() = default;
    Markup(const Markup&) = delete;
    Markup& operator=(const Markup&) = delete;

    void add(const char* bytes, size_t n)
    {
        if (n > static_cast<size_t>(limit - cursor)) {
            flush();
            if (n > kRoom) {
                out.PutBytes(bytes, static_cast<uint32_t>(n));
                return;
            }
            open();
        }
        QVPS_UTF8OutputWriter::CopyBytes(cursor, reinterpret_cast<const uint8_t*>(bytes), static_cast<uint32_t>(n));
        cursor += n;
    }
    void add(char c)
    {
        if (cursor == limit) {
            flush();
            open();
        }
        *cursor++ = static_cast<uint8_t>(c);
    }
    // An atom's text, rewritten by writeName only where it may hold an
    // encoded surrogate pair (the atom knows).
    void addName(const QVPSAtom* atom, QV_XMLWriter& writer)
    {
        const std::string& name = atom->GetName();
        if (!QV_XMLMayHoldPair(atom)) {
            add(name.data(), name.size());
            return;
        }
        flush();
        writer.writeName(name.data(), static_cast<unsigned>(name.size()));
    }
    void addIndent(uint32_t depth)
    {
        static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        while (depth > 0) {
            const uint32_t n = depth < 16 ? depth : 16;
            add(tabs, n);
            depth -= n;
        }
    }
    // Hands on what is gathered; call before anything else writes.
    void flush()
    {
        if (utf8 != nullptr) {
            if (cursor != nullptr)
                utf8->Commit(cursor);
        } else if (cursor != nullptr && cursor != stack) {
            out.PutBytes(stack, static_cast<uint32_t>(cursor - stack));
        }
        cursor = limit = nullptr;
    }

private:
    static constexpr uint32_t kRoom = 256;

    void open()
    {
        cursor = utf8 != nullptr ? utf8->Reserve(kRoom) : stack;
        limit = cursor + kRoom;
    }

    QVPS_OutputWriter& out;
    QVPS_UTF8OutputWriter* utf8;
    uint8_t* cursor = nullptr;
    uint8_t* limit = nullptr;
    uint8_t stack[kRoom];
};

// Kept out of the paths that write: they run for every name.
[[noreturn]] __attribute__((noinline, cold)) void refuseTree(const char16_t* why)
{
    throw QVS::Exception(why);
}

// A local name never holds a colon: written after a prefix it would read
// back as another name.
void requireName(const QVPSAtom* atom)
{
    if (!QV_XMLIsNCName(atom))
        refuseTree(u"QV_XMLWriter: name is not an XML name");
}

}  // namespace

QV_XMLWriter::QV_XMLWriter(QVPS_OutputWriter* out, bool ownsOut, int flags, bool writeDeclaration)
    : out(out), utf8(dynamic_cast<QVPS_UTF8OutputWriter*>(out)), ownsOut(ownsOut), flags(flags)
{
    if (!writeDeclaration)
        return;
    try {
        out->PutBytes("<?xml", 5);
        writeDeclarationAttribute("version", "1.0");
        writeDeclarationAttribute("encoding", out->EncodingName());
        out->PutBytes("?>\r\n", 4);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        if (ownsOut)
            delete out;
        throw;
    }
}

QV_XMLWriter::~QV_XMLWriter()
{
    try {
        close();
    } catch (...) {
        // A destructor must not throw; callers that care call close() first.
    }
}

void QV_XMLWriter::close()
{
    if (out == nullptr)
        return;
    // The writer goes even when its flush fails.
    std::unique_ptr<QVPS_OutputWriter> owned(ownsOut ? out : nullptr);
    QVPS_OutputWriter* flushing = out;
    out = nullptr;
    utf8 = nullptr;
    flushing->Flush();
}

void QV_XMLWriter::putBytes(const char* bytes, uint32_t n)
{
    if (utf8 != nullptr)
        utf8->Append(bytes, n);
    else
        out->PutBytes(bytes, n);
}

void QV_XMLWriter::putByte(char byte)
{
    if (utf8 != nullptr)
        utf8->AppendByte(static_cast<uint8_t>(byte));
    else
        out->PutByte(static_cast<uint8_t>(byte));
}

void QV_XMLWriter::writeDeclarationAttribute(const char* name, const char* value)
{
    out->PutByte(' ');
    out->PutBytes(name, static_cast<uint32_t>(std::strlen(name)));
    out->PutBytes("=\"", 2);
    out->PutChars(value, static_cast<uint32_t>(std::strlen(value)));
    out->PutByte('"');
}

const QV_XMLNameSpace* QV_XMLWriter::getCurrentNameSpace() const
{
    return nameSpaceStack.empty() ? nullptr : nameSpaceStack.back();
}

void QV_XMLWriter::writePrefixDeclarations(const QV_XMLBasedObject& element, const QV_XMLNameSpace* own)
{
    QV_XMLNameSpaceCollector collector(own, flags);
    collector.collect(element);
    collector.writeXMLDeclarations(*this);
}

void QV_XMLWriter::writeStartTag(const QV_XMLBasedObject& element)
{
    const QV_XMLNameSpace* ns = element.getNameSpace();
    const QVPSAtom* local = element.getClassID().getLocalName();
    requireName(local);

    // XML forbids declaring the namespace of "xml" as the default: its
    // elements go by the prefix, bound without a declaration.
    const bool xmlPrefixed = QV_XMLIsXMLNameSpace(ns);
    Markup markup(*out, utf8);
    markup.addIndent(depth);
    markup.add('<');
    if (xmlPrefixed)
        markup.add("xml:", 4);
    markup.addName(local, *this);
    markup.flush();

    if (nameSpaceStack.empty()) {
        if (ns != nullptr && !xmlPrefixed)
            writeDefaultDeclaration(ns);
        // Also for a root without namespace: its attributes (say
        // xsi:noNamespaceSchemaLocation) may still use prefixes.
        writePrefixDeclarations(element, ns);
    } else if (nameSpaceStack.back() != ns) {
        if (ns == nullptr)
            out->PutBytes(" xmlns=\"\"", 9);   // back to no namespace
        else if (!xmlPrefixed)
            writeDefaultDeclaration(ns);
        writePrefixDeclarations(element, ns);
    }
    nameSpaceStack.push_back(ns);
    attributeNames.clear();
}

void QV_XMLWriter::writeAttribute(const QV_XMLQName& name, const XMLPD_Base& value)
{
    const QVPSAtom* local = name.getLocalName();
    requireName(local);
    const QV_XMLNameSpace* ns = name.getNameSpace();
    const QVPSAtom* prefix = nullptr;
    if (ns != getCurrentNameSpace()) {
        // Readers give an unprefixed attribute its element's namespace, so
        // one without namespace cannot be written inside a namespace.
        if (ns == nullptr)
            refuseTree(u"QV_XMLWriter: attribute without namespace in a namespaced element");
        prefix = prefixFor(ns);
    } else if (QV_XMLIsXMLNSText(local->GetName())) {
        refuseTree(u"QV_XMLWriter: attribute would read as a namespace declaration");
    } else if (QV_XMLIsXMLNameSpace(ns)) {
        prefix = prefixFor(ns);   // "xml", as its element's name has it
    }
    // The tree cannot come from a reader, which refuses such a document.
    if (!attributeNames.insert(name))
        refuseTree(u"QV_XMLWriter: two attributes of one element have one name");
    Markup markup(*out, utf8);
    markup.add(' ');
    if (prefix != nullptr) {
        markup.addName(prefix, *this);
        markup.add(':');
    }
    markup.addName(local, *this);
    markup.add("=\"", 2);
    markup.flush();
    value.WriteText(*this);
    putByte('"');
}

void QV_XMLWriter::popNameSpace()
{
    if (!nameSpaceStack.empty())
        nameSpaceStack.pop_back();
}

void QV_XMLWriter::closeStartTag(const QV_XMLBasedObject&, int contentCount)
{
    if (contentCount == 0) {
        putBytes("/>\r\n", 4);
        popNameSpace();
    } else {
        putBytes(">\r\n", 3);
        ++depth;
    }
}

void QV_XMLWriter::writeEndTag(const QV_XMLBasedObject& element, int contentCount)
{
    if (contentCount == 0)
        return;
    popNameSpace();
    if (depth > 0)
        --depth;
    Markup markup(*out, utf8);
    markup.addIndent(depth);
    markup.add("</", 2);
    if (QV_XMLIsXMLNameSpace(element.getNameSpace()))
        markup.add("xml:", 4);
    markup.addName(element.getClassID().getLocalName(), *this);
    markup.add(">\r\n", 3);
    markup.flush();
}

void QV_XMLWriter::writeText(const XMLCh* text, unsigned length)
{
    putEscaped(*out, utf8, text, length, Context::Text);
    putBytes("\r\n", 2);
}

void QV_XMLWriter::writeCDATA(const XMLCh* text, unsigned length)
{
    // A section cannot hold what XML cannot: such a text goes out escaped.
    for (unsigned i = 0; i < length; ++i) {
        if (isControl(text[i])) {
            writeText(text, length);
            return;
        }
    }
    out->PutBytes("<![CDATA[", 9);
    // "]]>" would end the section early; its ">" goes out as "&gt;". A ">"
    // keeps the run of "]" before it, so "]]>>" escapes both.
    unsigned brackets = 0;
    unsigned runStart = 0;
    for (unsigned i = 0; i < length; ++i) {
        char16_t u = text[i];
        if (u == u']') {
            ++brackets;
            continue;
        }
        if (u != u'>') {
            brackets = 0;
            continue;
        }
        if (brackets >= 2) {
            if (i > runStart)
                out->PutUnicodeChars(text + runStart, i - runStart);
            out->PutChars("&gt;", 4);
            runStart = i + 1;
        }
    }
    if (length > runStart)
        out->PutUnicodeChars(text + runStart, length - runStart);
    out->PutBytes("]]>\r\n", 5);
}

void QV_XMLWriter::writeAttributeValue(const char* text, unsigned length)
{
    unsigned runStart = 0;
    for (unsigned i = 0; i < length; ++i) {
        char16_t u = static_cast<unsigned char>(text[i]);
        if (!needsEscape(u))
            continue;
        bool control = isControl(u);
        const char* r = control ? nullptr : replacement(u, Context::Attribute);
        if (i > runStart)
            out->PutChars(text + runStart, i - runStart);
        if (control)
            putControl(*out, u);
        else
            putLiteral(*out, r);
        runStart = i + 1;
    }
    if (length > runStart)
        out->PutChars(text + runStart, length - runStart);
}

void QV_XMLWriter::writeAttributeValue(const XMLCh* text, unsigned length)
{
    putEscaped(*out, utf8, text, length, Context::Attribute);
}

void QV_XMLWriter::writeName(const char* text, unsigned length)
{
    // Most names hold no encoded surrogate at all.
    if (std::memchr(text, 0xED, length) == nullptr) {
        if (length > 0)
            out->PutBytes(text, length);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned runStart = 0;
    for (unsigned i = 0; i + 6 <= length; ++i) {
        if (bytes[i] != 0xED || (bytes[i + 1] & 0xF0) != 0xA0 || (bytes[i + 2] & 0xC0) != 0x80 ||
            bytes[i + 3] != 0xED || (bytes[i + 4] & 0xF0) != 0xB0 || (bytes[i + 5] & 0xC0) != 0x80)
            continue;
        uint32_t high = ((bytes[i + 1] & 0x0F) << 6) | (bytes[i + 2] & 0x3F);
        uint32_t low = ((bytes[i + 4] & 0x0F) << 6) | (bytes[i + 5] & 0x3F);
        uint32_t c = 0x10000 + (high << 10) + low;
        unsigned char four[4] = {static_cast<unsigned char>(0xF0 | (c >> 18)),
                                 static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)),
                                 static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
                                 static_cast<unsigned char>(0x80 | (c & 0x3F))};
        if (i > runStart)
            out->PutBytes(text + runStart, i - runStart);
        out->PutBytes(four, 4);
        i += 5;
        runStart = i + 1;
    }
    if (length > runStart)
        out->PutBytes(text + runStart, length - runStart);
}

void QV_XMLWriter::writeDefaultDeclaration(const QV_XMLNameSpace* ns)
{
    out->PutBytes(" xmlns=\"", 8);
    writeNameSpaceName(ns);
    out->PutByte('"');
}

void QV_XMLWriter::writeNameSpaceName(const QV_XMLNameSpace* ns)
{
    auto it = nameSpaceTexts.find(ns);
    if (it == nameSpaceTexts.end()) {
        QVPS_StringOutputStream buffer(256, 256);
        {
            QV_XMLWriter scratch(new QVPS_UTF8OutputWriter(&buffer, false), true, flags, false);
            ns->getURI().WriteText(scratch);
            scratch.close();
        }
        it = nameSpaceTexts.emplace(ns, buffer.Str()).first;
    }
    out->PutBytes(it->second.data(), static_cast<uint32_t>(it->second.size()));
}

void QV_XMLWriter::writeNameSpaceAttribute(const char* name, const XMLPD_URI& uri)
{
    out->PutByte(' ');
    out->PutBytes(name, static_cast<uint32_t>(std::strlen(name)));
    out->PutBytes("=\"", 2);
    uri.WriteText(*this);
    out->PutByte('"');
}

void QV_XMLWriter::writeBinaryValue(const unsigned char* bytes, int length)
{
    Base64WriteBinaryText(bytes, length, [this](const char* chunk, unsigned n) { out->PutBytes(chunk, n); });
}
