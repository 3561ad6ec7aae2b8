#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "psutil/QVPSAtom.h"
#include "psutil/QVPSHashSet.h"
#include "xml/inc/QV_XMLAttributeEntry.h"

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

    explicit QV_XMLAttributeTable(uint32_t capacity) : set(capacity, false, fixedSlots, kFixedSlots) {}
    // A deep copy sized for the other table's count.
    QV_XMLAttributeTable(const QV_XMLAttributeTable& other);
    QV_XMLAttributeTable& operator=(const QV_XMLAttributeTable&) = delete;
    ~QV_XMLAttributeTable() { DestroyEntries(); }

    // Stores the value under the name, replacing an earlier value.
    void Put(const QV_XMLQName& name, const XMLPD_WString& value);
    void Put(const QV_XMLQName& name, XMLPD_WString&& value);
    QV_XMLAttributeEntry* Find(const QV_XMLQName& name) const;
    uint32_t Count() const { return set.GetCount(); }
    void Clear()
    {
        set.Clear();
        index.reset();
        DestroyEntries();
    }

    Set::Iterator begin() const { return set.begin(); }
    Set::Iterator end() const { return set.end(); }

private:
    template <class V>
    void Store(const QV_XMLQName& name, V&& value);
    void DestroyEntries();
    void BuildIndex();

    // The set's hash is the local name alone, as the slot order the writers
    // follow requires; names that differ only in namespace share a probe
    // sequence, and each lookup or insertion would walk all of them. A large
    // table therefore finds names by the whole key, and inserts each new
    // entry where the set would put it, resuming the walk of its hash where
    // the previous entry of that hash landed.
    struct NameKeyHash {
        size_t operator()(const std::pair<const QV_XMLNameSpace*, uint32_t>& k) const
        {
            return std::hash<const void*>()(k.first) ^ (size_t(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct LargeIndex {
        std::unordered_map<std::pair<const QV_XMLNameSpace*, uint32_t>, QV_XMLAttributeEntry*, NameKeyHash> byName;
        std::unordered_map<uint32_t, uint32_t> resume;   // hash -> probe steps known to be taken
        uint32_t resumeSize = 0;                         // the set's size those steps belong to
    };
    static const uint32_t kIndexFrom = 32;
    std::unique_ptr<LargeIndex> index;

    static const uint32_t kInline = 2;
    // Slots for the index while it is small (13 holds a table made for 10).
    static const uint32_t kFixedSlots = 13;

    QV_XMLAttributeEntry* fixedSlots[kFixedSlots];
    Set set;
    uint32_t inlineUsed = 0;
    alignas(QV_XMLAttributeEntry) unsigned char inlineEntries[kInline * sizeof(QV_XMLAttributeEntry)];
    // Entries beyond the inline ones, newest first.
    struct MoreEntry {
        QV_XMLAttributeEntry entry;
        MoreEntry* next;
    };
    MoreEntry* moreEntries = nullptr;
};
