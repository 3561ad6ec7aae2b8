/*
 * Wraps a SAX attribute list as items that keep the parser's raw name and value pointers with
 * their lengths, a flag for namespace declarations, and a slot for the resolved qualified name.
 * resolveNames resolves all non-declaration names for one element, refuses duplicates and
 * remembers the namespace used; getName then returns those cached names only when asked for the
 * same unprefixed namespace, and otherwise resolves again. Every refusal is thrown as a
 * SAXParseException, which stops the whole parse.
 */
#include "xml/inc/QV_XMLAttributeList.h"

#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

#include "xml/inc/QV_XMLAttributeNameSet.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLSplitNameCache.h"

// Items live in the caller's storage when one is given, otherwise in own; they keep pointers into
// list rather than copies, so list must outlive any use of the names or values.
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
        // Lengths are measured once here; the name stays empty until resolveNames fills it.
        items->push_back({raw, value, XERCES_CPP_NAMESPACE::XMLString::stringLen(raw),
                          XERCES_CPP_NAMESPACE::XMLString::stringLen(value), declaration, QV_XMLQName()});
    }
}

namespace {

// Refused like a parser error: the document is not read at all.
[[noreturn]] void refuse(const char16_t* message)
{
    throw XERCES_CPP_NAMESPACE::SAXParseException(message, u"", u"", 0, 0);
}

}  // namespace

void QV_XMLAttributeList::resolveNames(const QV_XMLNameSpace* elementNameSpace, QV_XMLAttributeNameSet& seen)
{
    // seen is emptied first, so duplicates are only looked for within this one element.
    seen.clear();
    const unsigned count = getLength();
    for (unsigned i = 0; i < count; ++i) {
        QV_XMLAttributeItem& item = (*items)[i];
        // Namespace declarations are never resolved and never counted as duplicates.
        if (item.nameSpaceDeclaration)
            continue;
        item.name = resolve(i, elementNameSpace);
        // A failed insert means the name is already present, for example the same local name under
        // two prefixes bound to one namespace.
        if (!seen.insert(item.name))
            refuse(u"two attributes of one element have one name");
    }
    resolved = true;
    resolvedFor = elementNameSpace;
}

QV_XMLQName QV_XMLAttributeList::getName(unsigned index, const QV_XMLNameSpace* unprefixedNameSpace) const
{
    // The cache is used only for the same namespace it was built with; any other call resolves the
    // name again.
    if (resolved && unprefixedNameSpace == resolvedFor)
        return (*items)[index].name;
    return resolve(index, unprefixedNameSpace);
}

QV_XMLQName QV_XMLAttributeList::resolve(unsigned index, const QV_XMLNameSpace* unprefixedNameSpace) const
{
    const XMLCh* raw = (*items)[index].rawName;
    const size_t length = (*items)[index].rawNameLength;
    // The shared split cache is used when one was supplied; otherwise the name is split directly.
    QV_XMLSplitName parts =
        nameCache != nullptr ? nameCache->split(raw, length) : SplitQNameW(raw, static_cast<unsigned>(length));
    // The parser checks names as XML 1.0 names, in which a colon may be
    // followed by any name character: "a:-b" is no qualified name.
    if (!QV_XMLIsPrefix(parts.first) || !QV_XMLIsNCName(parts.second))
        refuse(u"attribute name is not a qualified name");
    // Unprefixed attribute names get unprefixedNameSpace; prefixed ones go through the document's
    // prefix bindings.
    QV_XMLQName name = prefixTable->getName(parts.first, parts.second, unprefixedNameSpace);
    if (!QV_XMLIsWritableAttributeName(name, unprefixedNameSpace))
        refuse(u"attribute name has no written form");
    return name;
}
