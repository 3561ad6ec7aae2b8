/*
 * Checks text against XML lexical rules for names, NCNames, QNames, character data and the
 * reserved xml and xmlns bindings. Names held as UTF-8 atoms are decoded here, with surrogate
 * pairs written as two three-byte sequences counted as one code point. The atom checks cache their
 * answers in the atom's trait bits, so each atom is normally scanned once per kind. Reserved
 * namespaces are matched by the same folded key the namespace manager uses.
 */
#include "xml/inc/QV_XMLNameCheck.h"

#include <cstdint>
#include <cstring>

#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLQName.h"

namespace {

bool isNameStartCodePoint(uint32_t c)
{
    // These ranges are the XML name-start classes with ':' included; checkName refuses the colon
    // itself when colons are not allowed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCodePoint(uint32_t c)
{
    // Digits, '-', '.', U+00B7 and the combining ranges may follow the first character but never
    // begin a name.
    return isNameStartCodePoint(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Decodes one UTF-8 sequence at text[i] (shortest forms only) into c.
// Surrogates come back as they are; the caller pairs them.
bool decodeOne(const std::string& text, size_t& i, uint32_t& c)
{
    const size_t n = text.size();
    // Callers must pass i < text.size(); no bound is checked before this read.
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    }
    size_t extra;
    uint32_t minimum;
    // 0xC0 and 0xC1 only begin overlong two-byte forms, and 0xF4 is the highest lead byte that can
    // stay at or below U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) { extra = 1; c = b & 0x1F; minimum = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; c = b & 0x0F; minimum = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { extra = 3; c = b & 0x07; minimum = 0x10000; }
    else return false;
    // The lead byte needs extra bytes after it: lead 0xE2 with n - i = 2 fails, since only one
    // continuation byte is left.
    if (n - i <= extra)
        return false;
    for (size_t k = 1; k <= extra; ++k) {
        uint8_t cont = static_cast<uint8_t>(text[i + k]);
        if ((cont & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (cont & 0x3F);
    }
    // Rejects overlong forms, such as E0 80 80 decoding to 0, below 0x800, and F4 90 80 80
    // decoding to 0x110000.
    if (c < minimum || c > 0x10FFFF)
        return false;
    i += extra + 1;
    return true;
}

// One code point; a surrogate pair written as two three-byte sequences (the
// way names interned from UTF-16 hold it) counts as one.
bool nextCodePoint(const std::string& text, size_t& i, uint32_t& c)
{
    if (!decodeOne(text, i, c))
        return false;
    // A low surrogate with no high surrogate before it is not a name character.
    if (c >= 0xDC00 && c <= 0xDFFF)
        return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
        uint32_t low;
        // The size test comes first because decodeOne reads text[i] unchecked.
        if (i >= text.size() || !decodeOne(text, i, low) || low < 0xDC00 || low > 0xDFFF)
            return false;
        // ED A0 BD ED B8 80 gives 0xD83D then 0xDE00, so c = 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    return true;
}

// ASCII bytes: bit 1 may start a name, bit 2 may continue one.
struct AsciiNameTable {
    unsigned char bits[128] = {};
    AsciiNameTable()
    {
        for (int c = 0; c < 128; ++c) {
            bits[c] = (isNameStartCodePoint(c) ? 1 : 0) | (isNameCodePoint(c) ? 2 : 0);
        }
    }
};

bool checkName(const std::string& text, bool allowColon)
{
    // Filled on first use from the same two predicates, so the ASCII fast path agrees with the
    // general one.
    static const AsciiNameTable ascii;
    if (text.empty())
        return false;
    size_t i = 0;
    bool first = true;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            // ASCII bytes skip decoding: the bit chosen by first picks start or continue, and ':'
            // is refused when allowColon is false although the table allows it.
            if ((b == ':' && !allowColon) || !(ascii.bits[b] & (first ? 1 : 2)))
                return false;
            first = false;
            ++i;
            continue;
        }
        uint32_t c;
        if (!nextCodePoint(text, i, c))
            return false;
        if (c == ':' && !allowColon)
            return false;
        if (first ? !isNameStartCodePoint(c) : !isNameCodePoint(c))
            return false;
        first = false;
    }
    return true;
}

bool cachedCheck(const QVPSAtom* atom, bool allowColon)
{
    const uint8_t known = allowColon ? QV_XMLTraitNameKnown : QV_XMLTraitNCNameKnown;
    const uint8_t yes = allowColon ? QV_XMLTraitName : QV_XMLTraitNCName;
    // Racing threads compute the same answer and OR the same bits, so relaxed order leaves one
    // result whichever finishes first.
    uint8_t traits = atom->traits.load(std::memory_order_relaxed);
    if (!(traits & known)) {
        bool ok = checkName(atom->GetName(), allowColon);
        // fetch_or returns the bits from before the update, so this call's bits are ORed in again
        // to test the answer just found.
        traits = atom->traits.fetch_or(static_cast<uint8_t>(known | (ok ? yes : 0)), std::memory_order_relaxed) |
                 known | (ok ? yes : 0);
    }
    return (traits & yes) != 0;
}

}  // namespace

bool QV_XMLIsName(const std::string& text)
{
    return checkName(text, true);
}

bool QV_XMLIsName(const QVPSAtom* atom)
{
    // A null atom is not a name; QV_XMLCheckNCName has no such test.
    return atom != nullptr && cachedCheck(atom, true);
}

bool QV_XMLCheckNCName(const QVPSAtom* atom)
{
    return cachedCheck(atom, false);
}

bool QV_XMLCheckMayHoldPair(const QVPSAtom* atom)
{
    const std::string& text = atom->GetName();
    // Surrogates in the three-byte form start with 0xED, so a byte 0xED marks text that may hold a
    // pair; 0xED also leads U+D000 to U+D7FF, so the answer can be yes with no pair.
    const bool may = std::memchr(text.data(), 0xED, text.size()) != nullptr;
    atom->traits.fetch_or(static_cast<uint8_t>(QV_XMLTraitPairKnown | (may ? QV_XMLTraitMayHoldPair : 0)),
                          std::memory_order_relaxed);
    return may;
}

bool QV_XMLIsQNameText(const char16_t* text)
{
    // Rejects null, empty and leading-colon text; name characters themselves are not checked here.
    if (text == nullptr || text[0] == 0 || text[0] == u':')
        return false;
    const char16_t* colon = nullptr;
    const char16_t* p = text;
    for (; *p != 0; ++p) {
        if (*p == u':') {
            if (colon != nullptr)
                return false;
            colon = p;
        }
    }
    // At most one colon, with something after it: "a:b" passes, "a:" fails because p - colon is 1.
    return colon == nullptr || p - colon > 1;
}

const char16_t QV_XMLNameSpaceNameOfXML[] = u"http://www.w3.org/XML/1998/namespace";
const char16_t QV_XMLNameSpaceNameOfXMLNS[] = u"http://www.w3.org/2000/xmlns/";

QV_XMLReservedName QV_XMLReservedNameOf(const XMLPD_URI& uri)
{
    // The namespace manager knows a namespace by this key, so every spelling
    // that lands on one of these namespaces is recognised here too, whichever
    // of them the process met first.
    static const std::u16string xmlKey = XMLPD_URI(QV_XMLNameSpaceNameOfXML).GetValue().FoldedKey();
    static const std::u16string xmlnsKey = XMLPD_URI(QV_XMLNameSpaceNameOfXMLNS).GetValue().FoldedKey();
    // An unset URI never names a reserved namespace.
    if (!uri.IsSet())
        return QV_XMLReservedName::None;
    const std::u16string key = uri.GetValue().FoldedKey();
    if (key == xmlKey)
        return QV_XMLReservedName::XML;
    return key == xmlnsKey ? QV_XMLReservedName::XMLNS : QV_XMLReservedName::None;
}

bool QV_XMLIsReservedBinding(const QVPSAtom* prefix, const XMLPD_URI& uri)
{
    if (prefix == nullptr)
        return false;
    const std::string& name = prefix->GetName();
    if (QV_XMLIsXMLNSText(name))
        return true;
    const QV_XMLReservedName reserved = QV_XMLReservedNameOf(uri);
    if (reserved == QV_XMLReservedName::XMLNS)
        return true;
    // The prefix "xml" is reserved unless it is bound to the XML namespace itself; any prefix
    // bound to the xmlns namespace is reserved.
    return name == "xml" && reserved != QV_XMLReservedName::XML;
}

bool QV_XMLIsReservedDefault(const XMLPD_URI& uri)
{
    return QV_XMLReservedNameOf(uri) == QV_XMLReservedName::XMLNS;
}

bool QV_XMLIsWritableAttributeName(const QV_XMLQName& name, const QV_XMLNameSpace* elementNameSpace)
{
    if (QV_XMLIsXMLNSNameSpace(name.getNameSpace()))
        return false;
    // Outside the element's namespace, only attributes with a namespace can be written, since a
    // namespace-less attribute cannot get a prefix from a default.
    if (name.getNameSpace() != elementNameSpace)
        return name.getNameSpace() != nullptr;
    // In the element's own namespace, or when both are null, a local name that QV_XMLIsXMLNSText
    // accepts cannot be written.
    return name.getLocalName() == nullptr || !QV_XMLIsXMLNSText(name.getLocalName()->GetName());
}

bool QV_XMLIsCharacterText(const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u < 0x20) {
            if (u != 0x09 && u != 0x0A && u != 0x0D)
                return false;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a low one next, and the pair is stepped over whole.
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if ((u >= 0xDC00 && u <= 0xDFFF) || u >= 0xFFFE) {
            return false;
        }
    }
    return true;
}
