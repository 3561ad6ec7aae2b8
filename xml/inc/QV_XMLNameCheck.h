#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_XMLNameSpace.h"

class QV_XMLQName;

// Whether an 8-bit name text (UTF-8; modified UTF-8 where it came from UTF-16)
// is an XML name that may be written raw into XML text. Names read from
// binary streams are checked with it: anything else could break the markup.
bool QV_XMLIsName(const std::string& text);
bool QV_XMLIsName(const QVPSAtom* atom);

// What the tests on atoms found, kept in the atom's traits: a name read or
// written thousands of times is looked at once.
enum : uint8_t {
    QV_XMLTraitNameKnown = 1,
    QV_XMLTraitName = 2,
    QV_XMLTraitNCNameKnown = 4,
    QV_XMLTraitNCName = 8,
    QV_XMLTraitPairKnown = 16,
    QV_XMLTraitMayHoldPair = 32,
};
// The NCName verdict, worked out and kept when not known yet.
bool QV_XMLCheckNCName(const QVPSAtom* atom);
// Whether the text may hold a surrogate pair as two three-byte sequences
// (it holds a byte 0xED), worked out and kept when not known yet.
bool QV_XMLCheckMayHoldPair(const QVPSAtom* atom);

// As QV_XMLIsName without colons: a local name.
inline bool QV_XMLIsNCName(const QVPSAtom* atom)
{
    if (atom == nullptr)
        return false;
    const uint8_t traits = atom->traits.load(std::memory_order_relaxed);
    if (traits & QV_XMLTraitNCNameKnown)
        return (traits & QV_XMLTraitNCName) != 0;
    return QV_XMLCheckNCName(atom);
}
// Whether a name text is "xmlns"; asked for every attribute written, so the
// length goes first.
inline bool QV_XMLIsXMLNSText(const std::string& text)
{
    return text.size() == 5 && std::memcmp(text.data(), "xmlns", 5) == 0;
}
// The prefix of an element or attribute name: empty or an NCName. Never
// "xmlns", which only declares: XML gives a name with it no namespace but
// that of xmlns, in which nothing may be, and read as undeclared it would
// lose the prefix when written.
inline bool QV_XMLIsPrefix(const QVPSAtom* atom)
{
    return atom != nullptr &&
           (atom->GetName().empty() || (QV_XMLIsNCName(atom) && !QV_XMLIsXMLNSText(atom->GetName())));
}
// Whether an atom's text needs the rewriting of QV_XMLWriter::writeName
// before it can go out as UTF-8 (false: its bytes go out as they are).
inline bool QV_XMLMayHoldPair(const QVPSAtom* atom)
{
    const uint8_t traits = atom->traits.load(std::memory_order_relaxed);
    if (traits & QV_XMLTraitPairKnown)
        return (traits & QV_XMLTraitMayHoldPair) != 0;
    return QV_XMLCheckMayHoldPair(atom);
}
// A qualified name as written in XML text: at most one colon, with a name
// on each side of it.
bool QV_XMLIsQNameText(const char16_t* text);
// The namespace names that "xml" and "xmlns" stand for by definition.
extern const char16_t QV_XMLNameSpaceNameOfXML[];
extern const char16_t QV_XMLNameSpaceNameOfXMLNS[];
// Which of the namespaces of "xml" and "xmlns" a namespace name names, if
// either: the name as parsed, compared as the namespace manager finds
// namespaces (without regard to letter case, a port that is never written
// alike to none), so that every spelling that lands on one of them (blanks
// around it, "url:" in front, a "/./" segment, capitals) is that namespace.
enum class QV_XMLReservedName { None, XML, XMLNS };
QV_XMLReservedName QV_XMLReservedNameOf(const XMLPD_URI& uri);
// A declaration that binds "xmlns", "xml" to anything but its own
// namespace, or any prefix to the namespace of "xmlns": XML forbids them.
// Asked of the namespace name as parsed (QV_XMLReservedNameOf), which is the
// namespace the declaration resolves to.
bool QV_XMLIsReservedBinding(const QVPSAtom* prefix, const XMLPD_URI& uri);
// A default declaration of the namespace of "xmlns", which nothing may be
// in. (That of "xml" may be the default, though XML forbids it: the names
// it gives are in the namespace of "xml" and are written with the prefix
// "xml", as where another prefix binds that namespace.) Asked of the name
// as parsed, before the namespace is registered, by both readers.
bool QV_XMLIsReservedDefault(const XMLPD_URI& uri);
// The namespace of "xml", bound by definition: its elements and attributes
// are written with the prefix "xml", which is never declared in XML text.
inline bool QV_XMLIsXMLNameSpace(const QV_XMLNameSpace* ns)
{
    return ns != nullptr && ns->isXML();
}
// The namespace of "xmlns", which no element or attribute may be in.
inline bool QV_XMLIsXMLNSNameSpace(const QV_XMLNameSpace* ns)
{
    return ns != nullptr && ns->isReserved() && !ns->isXML();
}
// Whether UTF-16 text holds only characters XML text can carry (surrogates
// in pairs). A namespace name read from binary or XML 1.1 text must: the
// text writer shows any other character by value, which would be another
// namespace.
bool QV_XMLIsCharacterText(const std::u16string& text);
// Whether an attribute name read for an element of the given namespace can
// be written and read back as the same name. Readers give an unprefixed
// attribute its element's namespace, so an attribute without namespace (an
// undeclared prefix) inside a namespace has no written form; nor has one
// that would be written unprefixed as "xmlns", a namespace declaration, nor
// one in the namespace of "xmlns", whose declaration no reader takes.
bool QV_XMLIsWritableAttributeName(const QV_XMLQName& name, const QV_XMLNameSpace* elementNameSpace);
