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

namespace {

std::pair<const QV_XMLNameSpace*, uint32_t> KeyOf(const QV_XMLQName& name)
{
    return {name.nameSpace, QV_XMLAttributeEntryTraits::Hash(name)};
}

}  // namespace

QV_XMLAttributeEntry* QV_XMLAttributeTable::Find(const QV_XMLQName& name) const
{
    if (!index)
        return set.Find(name);
    auto it = index->byName.find(KeyOf(name));
    return it == index->byName.end() ? nullptr : it->second;
}

void QV_XMLAttributeTable::BuildIndex()
{
    index.reset(new LargeIndex());
    for (QV_XMLAttributeEntry* e : set)
        index->byName.emplace(KeyOf(e->name), e);
}

template <class V>
void QV_XMLAttributeTable::Store(const QV_XMLQName& name, V&& value)
{
    if (QV_XMLAttributeEntry* existing = Find(name)) {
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
    if (!index) {
        if (!set.Insert(entry))
            throw 0;
        if (set.GetCount() >= kIndexFrom)
            BuildIndex();
        return;
    }
    const uint32_t hash = QV_XMLAttributeEntryTraits::Hash(name);
    if (index->resumeSize != set.GetSize())
        index->resume.clear();
    auto known = index->resume.find(hash);
    uint32_t landed = set.InsertAbsent(entry, known != index->resume.end() ? known->second : 0);
    if (landed == Set::kNoSlot)
        throw 0;
    if (index->resumeSize != set.GetSize()) {   // the set grew: every walk starts over
        index->resume.clear();
        index->resumeSize = set.GetSize();
    }
    index->resume[hash] = landed + 1;
    index->byName.emplace(KeyOf(name), entry);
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
