#pragma once

#include <string>
#include <utility>

#include "xml/inc/QV_XMLQName.h"

class QVPSBinDataReader;
class QVPSBinDataWriter;
class QV_XMLWriter;

// (prefix atom, local atom)
typedef std::pair<const QVPSAtom*, const QVPSAtom*> QV_XMLSplitName;

QV_XMLSplitName SplitQName(const char* text, unsigned length);
QV_XMLSplitName SplitQNameW(const char16_t* text, unsigned length);
const QVPSAtom* AtomFromString(const char* text);
const QVPSAtom* AtomFromXMLCh(const char16_t* text);
const QVPSAtom* AtomFromXMLChN(const char16_t* text, unsigned length);
const QVPSAtom* EmptyAtom();
// The atom's text (8-bit, modified UTF-8 where it came from UTF-16).
const std::string& AtomText(const QVPSAtom* atom);

std::string QNameToString(const QV_XMLQName& name, const QV_XMLNameSpace* current = nullptr);
const QVPSAtom* ReadAtom(QVPSBinDataReader& reader);
void WriteAtomBin(const QVPSAtom* atom, QVPSBinDataWriter& writer);
// A name without namespace while a namespace is current has no form of its
// own in the binary stream: it is written with the empty prefix.
void WriteQNameBin(const QV_XMLQName& name, QVPSBinDataWriter& writer, const QV_XMLNameSpace* current);
// Written raw; a name without namespace is written as its local name.
void WriteQNameText(const QV_XMLQName& name, QV_XMLWriter& writer, const QV_XMLNameSpace* current);
