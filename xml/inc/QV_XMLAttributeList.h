#pragma once

#include <cstddef>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "xml/inc/QV_XMLQName.h"

XERCES_CPP_NAMESPACE_BEGIN
class AttributeList;
XERCES_CPP_NAMESPACE_END

class QV_XMLAttributeNameSet;
class QV_XMLDocNameSpaceMgr;
class QV_XMLNameSpace;
class QV_XMLSplitNameCache;

// One attribute of a start tag, as the parser handed it over.
struct QV_XMLAttributeItem {
    const XMLCh* rawName;
    const XMLCh* value;
    size_t rawNameLength;
    size_t valueLength;
    bool nameSpaceDeclaration;   // "xmlns" or "xmlns:" and a prefix
    QV_XMLQName name;            // set by resolveNames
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
    // Resolves the name of every attribute that is no namespace declaration,
    // unprefixed names in the element's namespace, once for all readers of
    // the list. Refuses (as a parser error) a prefix or local part that is
    // no NCName, a name without written form, and two attributes that meet
    // in one name. `seen` is scratch space, reused from tag to tag.
    void resolveNames(const QV_XMLNameSpace* elementNameSpace, QV_XMLAttributeNameSet& seen);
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
    // Resolves one name; refuses one without written form.
    QV_XMLQName resolve(unsigned index, const QV_XMLNameSpace* unprefixedNameSpace) const;

    std::vector<QV_XMLAttributeItem> own;
    std::vector<QV_XMLAttributeItem>* items;
    bool resolved = false;
    const QV_XMLNameSpace* resolvedFor = nullptr;
};
