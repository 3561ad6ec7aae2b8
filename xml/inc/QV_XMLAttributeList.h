#pragma once

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class AttributeList;
XERCES_CPP_NAMESPACE_END

class QV_XMLDocNameSpaceMgr;
class QV_XMLNameSpace;
class QV_XMLQName;
class QV_XMLSplitNameCache;

// The attributes of one start tag as the XML factories and the attribute
// intake see them: raw names resolved through the document's prefix table.
class QV_XMLAttributeList {
public:
    // nameCache (optional, not owned) speeds up name resolution.
    QV_XMLAttributeList(const XERCES_CPP_NAMESPACE::AttributeList& list, QV_XMLDocNameSpaceMgr& prefixTable,
                        QV_XMLSplitNameCache* nameCache = nullptr);

    unsigned getLength() const;
    // Zero-terminated UTF-16 value text.
    const XMLCh* getValue(unsigned index) const;
    // The qualified name; an unprefixed name takes unprefixedNameSpace.
    QV_XMLQName getName(unsigned index, const QV_XMLNameSpace* unprefixedNameSpace) const;
    // The raw name is "xmlns" or "xmlns:" and a prefix.
    bool isNameSpaceDeclaration(unsigned index) const;
    // Zero-terminated raw name as written in the document.
    const XMLCh* getRawName(unsigned index) const;

    QV_XMLDocNameSpaceMgr& getPrefixTable() const { return *prefixTable; }

private:
    const XERCES_CPP_NAMESPACE::AttributeList* list;
    QV_XMLDocNameSpaceMgr* prefixTable;
    QV_XMLSplitNameCache* nameCache;
};
