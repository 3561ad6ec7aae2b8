#include "xml/inc/QV_XMLAttributeTable.h"

#include <new>

QV_XMLAttributeTable::QV_XMLAttributeTable(const QV_XMLAttributeTable& other)
    : set(other.Count(), false, fixedSlots, kFixedSlots)
{
    try {
        for (QV_XMLAttributeEntry* e : other)
            Put(e->name, e->value);
    } catch (...) {
        DestroyEntries();
        throw;
    }
}

template <class V>
void QV_XMLAttributeTable::Store(const QV_XMLQName& name, V&& value)
{
    if (QV_XMLAttributeEntry* existing = set.Find(name)) {
        existing->value = std::forward<V>(value);
        return;
    }
    QV_XMLAttributeEntry* entry;
    if (inlineUsed < kInline) {
        entry = new (inlineEntries + inlineUsed * sizeof(QV_XMLAttributeEntry))
            QV_XMLAttributeEntry{name, std::forward<V>(value)};
        ++inlineUsed;
    } else {
        moreEntries = new MoreEntry{QV_XMLAttributeEntry{name, std::forward<V>(value)}, moreEntries};
        entry = &moreEntries->entry;
    }
    // Only a table beyond the largest size refuses an entry; the entry stays
    // stored unindexed until the table is cleared or destroyed.
    if (!set.Insert(entry))
        throw 0;
}

void QV_XMLAttributeTable::Put(const QV_XMLQName& name, const XMLPD_WString& value)
{
    Store(name, value);
}

void QV_XMLAttributeTable::Put(const QV_XMLQName& name, XMLPD_WString&& value)
{
    Store(name, std::move(value));
}

void QV_XMLAttributeTable::DestroyEntries()
{
    while (moreEntries != nullptr) {
        MoreEntry* next = moreEntries->next;
        delete moreEntries;
        moreEntries = next;
    }
    auto* entries = reinterpret_cast<QV_XMLAttributeEntry*>(inlineEntries);
    for (uint32_t i = inlineUsed; i > 0; --i)
        entries[i - 1].~QV_XMLAttributeEntry();
    inlineUsed = 0;
}
