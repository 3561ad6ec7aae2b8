#pragma once

#include <cstdint>
#include <utility>

#include "psutil/QVPSAtom.h"
#include "psutil/QVPSHashSet.h"
#include "xml/inc/QV_XMLAttributeEntry.h"
#include "xml/inc/QV_XMLObjectPool.h"

struct QV_XMLAttributeEntryTraits {
    using Key = QV_XMLQName;
    static uint32_t Hash(const Key& name) { return name.localName != nullptr ? name.localName->id : 0; }
    static bool Equal(const QV_XMLAttributeEntry& e, const Key& name)
    {
        return e.name.nameSpace == name.nameSpace && Hash(e.name) == Hash(name);
    }
    static const Key& KeyOf(const QV_XMLAttributeEntry& e) { return e.name; }
    static QV_XMLAttributeEntry* Create(const Key& name, const XMLPD_WString& value)
    {
        return new QV_XMLAttributeEntry{name, value};
    }
    static QV_XMLAttributeEntry* Create(const Key& name, XMLPD_WString&& value)
    {
        return new QV_XMLAttributeEntry{name, std::move(value)};
    }
    static void Assign(QV_XMLAttributeEntry& e, const XMLPD_WString& value) { e.value = value; }
    static void Assign(QV_XMLAttributeEntry& e, XMLPD_WString&& value) { e.value = std::move(value); }
};

// The extra attributes of an element, keyed by qualified name. Iterates in
// slot (bucket) order, which is the order the writers use.
//
// The first few entries live inside the table itself (documents hold
// hundreds of thousands of small elements, and an allocation per attribute
// dominated building and freeing them); the set only indexes them.
class QV_XMLAttributeTable {
public:
    typedef QVPSHashSet<QV_XMLAttributeEntry, QV_XMLAttributeEntryTraits> Set;
    QV_XML_POOLED_ALLOCATION

    explicit QV_XMLAttributeTable(uint32_t capacity) : set(capacity, false, fixedSlots, kFixedSlots) {}
    // A deep copy sized for the other table's count.
    QV_XMLAttributeTable(const QV_XMLAttributeTable& other);
    QV_XMLAttributeTable& operator=(const QV_XMLAttributeTable&) = delete;
    ~QV_XMLAttributeTable() { DestroyEntries(); }

    // Stores the value under the name, replacing an earlier value.
    void Put(const QV_XMLQName& name, const XMLPD_WString& value);
    void Put(const QV_XMLQName& name, XMLPD_WString&& value);
    QV_XMLAttributeEntry* Find(const QV_XMLQName& name) const { return set.Find(name); }
    uint32_t Count() const { return set.GetCount(); }
    void Clear()
    {
        set.Clear();
        DestroyEntries();
    }

    Set::Iterator begin() const { return set.begin(); }
    Set::Iterator end() const { return set.end(); }

private:
    template <class V>
    void Store(const QV_XMLQName& name, V&& value);
    void DestroyEntries();

    static const uint32_t kInline = 2;
    // Slots for the index while it is small (13 holds a table made for 10).
    static const uint32_t kFixedSlots = 13;

    QV_XMLAttributeEntry* fixedSlots[kFixedSlots];
    Set set;
    uint32_t inlineUsed = 0;
    alignas(QV_XMLAttributeEntry) unsigned char inlineEntries[kInline * sizeof(QV_XMLAttributeEntry)];
    // Entries beyond the inline ones, newest first.
    struct MoreEntry {
        QV_XML_POOLED_ALLOCATION
        QV_XMLAttributeEntry entry;
        MoreEntry* next;
    };
    MoreEntry* moreEntries = nullptr;
};
