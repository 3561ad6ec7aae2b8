#pragma once

#include <string>

class QVPSAtom;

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
// A declaration that binds "xmlns", or "xml" to anything but its own
// namespace: XML forbids both.
bool QV_XMLIsReservedBinding(const QVPSAtom* prefix, const char16_t* uri);
