#pragma once

#include <cstring>
#include <string>

class QVPSAtom;
class QV_XMLNameSpace;
class XMLPD_URI;
class QV_XMLQName;

// Whether an 8-bit name text (UTF-8; modified UTF-8 where it came from UTF-16)
// is an XML name that may be written raw into XML text. Names read from
// binary streams are checked with it: anything else could break the markup.
bool QV_XMLIsName(const std::string& text);
bool QV_XMLIsName(const QVPSAtom* atom);
// As QV_XMLIsName without colons: a local name.
bool QV_XMLIsNCName(const QVPSAtom* atom);
// As QV_XMLIsNCName, but a prefix may also be empty.
bool QV_XMLIsPrefix(const QVPSAtom* atom);
// A qualified name as written in XML text: at most one colon, with a name
// on each side of it.
bool QV_XMLIsQNameText(const char16_t* text);
// The namespace names that "xml" and "xmlns" stand for by definition.
extern const char16_t QV_XMLNameSpaceNameOfXML[];
extern const char16_t QV_XMLNameSpaceNameOfXMLNS[];
// A declaration that binds "xmlns", "xml" to anything but its own
// namespace, or any prefix to the namespace of "xmlns": XML forbids them.
bool QV_XMLIsReservedBinding(const QVPSAtom* prefix, const char16_t* uri);
// The namespace of "xml" or of "xmlns". An element in either has no written
// form: its name is written without prefix, under a default declaration of
// its namespace, and XML forbids declaring either as the default.
bool QV_XMLIsReservedNameSpace(const QV_XMLNameSpace* ns);
// The same test on a namespace name; a namespace keeps its answer, so the
// per-element check above costs no text.
bool QV_XMLIsReservedNameSpaceName(const XMLPD_URI& uri);
// Whether UTF-16 text holds only characters XML text can carry (surrogates
// in pairs). A namespace name read from binary must: the text writer shows
// any other character by value, which would be another namespace.
bool QV_XMLIsCharacterText(const std::u16string& text);
// Whether an attribute name read for an element of the given namespace can
// be written and read back as the same name. Readers give an unprefixed
// attribute its element's namespace, so an attribute without namespace (an
// undeclared prefix) inside a namespace has no written form; nor has one
// that would be written unprefixed as "xmlns", a namespace declaration.
// Whether a name text is "xmlns"; asked for every attribute written, so the
// length goes first.
inline bool QV_XMLIsXMLNSText(const std::string& text)
{
    return text.size() == 5 && std::memcmp(text.data(), "xmlns", 5) == 0;
}
bool QV_XMLIsWritableAttributeName(const QV_XMLQName& name, const QV_XMLNameSpace* elementNameSpace);
