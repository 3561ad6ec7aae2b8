#pragma once

#include <cstdint>
#include <string>

#include "psio/QVPSBinDataReader.h"
#include "xml/inc/QV_XMLAttributeNameSet.h"

class QVPSAtom;
class QVPS_InputStream;
class QV_XMLBasedObject;
class QV_XMLDocNameSpaceMgr;
class QV_XMLNameSpace;
class QV_XMLQName;

// Reads the records of a binary XML stream (after its header) into a tree.
// Element constructors read their own attribute records from it.
class QV_QuorinParser : public QVPSBinDataReader {
public:
    QV_QuorinParser(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable);

    // Root of the tree (owned by the caller), or null for an empty or bad body.
    static QV_XMLBasedObject* ParseQuorin(QVPS_InputStream& stream, QV_XMLDocNameSpaceMgr& prefixTable);

    // Reads one typed value and replaces out with its text; false (value
    // skipped, out untouched) when the type has no text form.
    bool GetXMLString(std::u16string& out);

    // Reads the two atoms of a name (prefix, local) and resolves them; an
    // empty prefix stands for emptyPrefixNameSpace. A name that is not an XML
    // name makes the record bad: throws BadRecord, which ParseQuorin answers
    // like an unknown record tag.
    QV_XMLQName ReadName(const QV_XMLNameSpace* emptyPrefixNameSpace);
    // ReadName for an attribute of an element in elementNameSpace; also bad
    // when the name has no written form (QV_XMLIsWritableAttributeName) or
    // when an attribute of the same element read before has that name under
    // another prefix. The same written name again is let through: the
    // element sets the attribute again.
    QV_XMLQName ReadAttributeName(const QV_XMLNameSpace* elementNameSpace);

    struct BadRecord {};

    QV_XMLDocNameSpaceMgr& getPrefixTable() const { return *prefixTable; }

private:
    // ReadName that also gives the prefix atom as it was read.
    QV_XMLQName ReadName(const QV_XMLNameSpace* emptyPrefixNameSpace, const QVPSAtom*& prefix);
    // ReadAtom, with the usual case (an empty atom, or a reference to an
    // atom already numbered, within the current window) read in place.
    const QVPSAtom* ReadNameAtom();
    // The atom of the usual forms at p (an empty atom, a one-byte reference
    // to one already numbered), p moved past it; null for any other form.
    // The caller makes sure that two bytes are there.
    const QVPSAtom* AtomInPlace(const uint8_t*& p) const;

    QV_XMLDocNameSpaceMgr* prefixTable;
    const QVPSAtom* emptyAtom;
    // The names of the attributes read since the last start record.
    QV_XMLAttributeNameSet attributeNames;
};
