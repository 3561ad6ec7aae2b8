#pragma once

#include <cstddef>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class AttributeList;
XERCES_CPP_NAMESPACE_END

class QV_XMLDocNameSpaceMgr;
class QV_XMLNameSpace;
class QV_XMLQName;
class QV_XMLSplitNameCache;

// One attribute of a start tag, as the parser handed it over.
struct QV_XMLAttributeItem {
    const XMLCh* rawName;
    const XMLCh* value;
    size_t rawNameLength;
    size_t valueLength;
    bool nameSpaceDeclaration;   // "xmlns" or "xmlns:" and a prefix
};

// The attributes of one start tag as the XML factories and the attribute
// intake see them: raw names resolved through the document's prefix table.
// Names and values are taken from the parser once, up front: each is read
// several times.
class QV_XMLAttributeList {
public:
    // nameCache (optional, not owned) speeds up name resolution; storage
    // (optional, not owned) is reused from one start tag to the next.
    QV_XMLAttributeList(const XERCES_CPP_NAMESPACE::AttributeList& list, QV_XMLDocNameSpaceMgr& prefixTable,
                        QV_XMLSplitNameCache* nameCache = nullptr,
                        std::vector<QV_XMLAttributeItem>* storage = nullptr);
    QV_XMLAttributeList(const QV_XMLAttributeList&) = delete;
    QV_XMLAttributeList& operator=(const QV_XMLAttributeList&) = delete;

    unsigned getLength() const { return static_cast<unsigned>(items->size()); }
    // Zero-terminated UTF-16 value text.
    const XMLCh* getValue(unsigned index) const { return (*items)[index].value; }
    size_t getValueLength(unsigned index) const { return (*items)[index].valueLength; }
    // The qualified name; an unprefixed name takes unprefixedNameSpace.
    QV_XMLQName getName(unsigned index, const QV_XMLNameSpace* unprefixedNameSpace) const;
    // The raw name is "xmlns" or "xmlns:" and a prefix.
    bool isNameSpaceDeclaration(unsigned index) const { return (*items)[index].nameSpaceDeclaration; }
    // Zero-terminated raw name as written in the document.
    const XMLCh* getRawName(unsigned index) const { return (*items)[index].rawName; }
    size_t getRawNameLength(unsigned index) const { return (*items)[index].rawNameLength; }

    QV_XMLDocNameSpaceMgr& getPrefixTable() const { return *prefixTable; }

private:
    QV_XMLDocNameSpaceMgr* prefixTable;
    QV_XMLSplitNameCache* nameCache;
    std::vector<QV_XMLAttributeItem> own;
    std::vector<QV_XMLAttributeItem>* items;
};
