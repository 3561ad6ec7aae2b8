#include "xml/inc/QV_XMLAttributeList.h"

#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLSplitNameCache.h"

QV_XMLAttributeList::QV_XMLAttributeList(const XERCES_CPP_NAMESPACE::AttributeList& list,
                                         QV_XMLDocNameSpaceMgr& prefixTable, QV_XMLSplitNameCache* nameCache,
                                         std::vector<QV_XMLAttributeItem>* storage)
    : prefixTable(&prefixTable), nameCache(nameCache), items(storage != nullptr ? storage : &own)
{
    const XMLSize_t count = list.getLength();
    items->clear();
    items->reserve(count);
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLCh* raw = list.getName(i);
        const XMLCh* value = list.getValue(i);
        // Only "xmlns" and "xmlns:prefix" declare; "xmlnsfoo" is an attribute.
        const bool declaration = raw[0] == u'x' && raw[1] == u'm' && raw[2] == u'l' && raw[3] == u'n' &&
                                 raw[4] == u's' && (raw[5] == 0 || raw[5] == u':');
        items->push_back({raw, value, XERCES_CPP_NAMESPACE::XMLString::stringLen(raw),
                          XERCES_CPP_NAMESPACE::XMLString::stringLen(value), declaration});
    }
}

QV_XMLQName QV_XMLAttributeList::getName(unsigned index, const QV_XMLNameSpace* unprefixedNameSpace) const
{
    const XMLCh* raw = (*items)[index].rawName;
    const size_t length = (*items)[index].rawNameLength;
    QV_XMLQName name;
    if (nameCache == nullptr) {
        name = prefixTable->getNameFromText(raw, static_cast<int>(length), unprefixedNameSpace);
    } else {
        QV_XMLSplitName parts = nameCache->split(raw, length);
        name = prefixTable->getName(parts.first, parts.second, unprefixedNameSpace);
    }
    // Refused like a parser error: the document is not read at all.
    if (!QV_XMLIsWritableAttributeName(name, unprefixedNameSpace))
        throw XERCES_CPP_NAMESPACE::SAXParseException(u"attribute name has no written form", u"", u"", 0, 0);
    return name;
}
