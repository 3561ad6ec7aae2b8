#include "xml/inc/QV_XMLAttributeTable.h"

QV_XMLAttributeTable::QV_XMLAttributeTable(const QV_XMLAttributeTable& other) : set(other.Count())
{
    for (QV_XMLAttributeEntry* e : other)
        Put(e->name, e->value);
}

void QV_XMLAttributeTable::Put(const QV_XMLQName& name, const XMLPD_WString& value)
{
    // Only a table beyond the largest size refuses an entry.
    if (!set.Set(name, value))
        throw 0;
}

void QV_XMLAttributeTable::Put(const QV_XMLQName& name, XMLPD_WString&& value)
{
    if (!set.Set(name, std::move(value)))
        throw 0;
}
