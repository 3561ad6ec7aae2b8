#pragma once

#include <string>

class QVPSAtom;

// Whether an 8-bit name text (UTF-8; modified UTF-8 where it came from UTF-16)
// is an XML name that may be written raw into XML text. Names read from
// binary streams are checked with it: anything else could break the markup.
bool QV_XMLIsName(const std::string& text);
bool QV_XMLIsName(const QVPSAtom* atom);
// As QV_XMLIsName, but a prefix may also be empty and never holds a colon.
bool QV_XMLIsPrefix(const QVPSAtom* atom);
