/*
 * Gives qualified names equality, ordering and a hash: equality and order go by the namespace
 * pointer first, then by the local name, which equality compares by pointer and order by atom id.
 */
#include "xml/inc/QV_XMLQName.h"

#include <functional>

#include "psutil/QVPSAtom.h"

QV_XMLQName::QV_XMLQName() : nameSpace(nullptr), localName(&QVPSAtom::Empty()) {}

bool QV_XMLQName::operator==(const QV_XMLQName& o) const
{
    return nameSpace == o.nameSpace && localName == o.localName;
}

bool QV_XMLQName::operator<(const QV_XMLQName& o) const
{
    if (nameSpace != o.nameSpace)
        return std::less<const QV_XMLNameSpace*>()(nameSpace, o.nameSpace);
    // A null local name sorts as id 0.
    uint32_t a = localName != nullptr ? localName->id : 0;
    uint32_t b = o.localName != nullptr ? o.localName->id : 0;
    return a < b;
}

size_t QV_XMLQNameHash::operator()(const QV_XMLQName& n) const
{
    // The hash ignores the namespace, so one local name in two namespaces shares a bucket and
    // equality tells them apart.
    return n.localName != nullptr ? n.localName->id : 0;
}
