#pragma once

#include <cstdint>
#include <utility>

#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_XMLAttributeEntry.h"
#include "xml/inc/QV_XMLObjectPool.h"

// The extra attributes of an element, keyed by qualified name. Iterates in
// slot order of an open-addressing index (the order the writers use): the
// slot count is the next prime above 1.27 times the capacity, the table grows
// by a quarter past 80% use, and a name's first slot and probe step come from
// its local name's atom id, as in QVPSHashSet.
//
// Documents hold hundreds of thousands of small elements, so the index of a
// small table is a row of bytes holding entry numbers inside the table, and
// the entries are one array that grows one entry at a time while small and
// is cut to its length by Trim (a finished element's table has no spare
// entries). Adding a name moves the entries: pointers from Find last until
// the next Put of a new name.
class QV_XMLAttributeTable {
public:
    QV_XML_POOLED_ALLOCATION

    explicit QV_XMLAttributeTable(uint32_t capacity);
    // A deep copy sized for the other table's count.
    QV_XMLAttributeTable(const QV_XMLAttributeTable& other);
    QV_XMLAttributeTable& operator=(const QV_XMLAttributeTable&) = delete;
    ~QV_XMLAttributeTable();

    // Stores the value under the name, replacing an earlier value.
    void Put(const QV_XMLQName& name, const XMLPD_WString& value);
    void Put(const QV_XMLQName& name, XMLPD_WString&& value);
    QV_XMLAttributeEntry* Find(const QV_XMLQName& name) const;
    uint32_t Count() const { return count; }
    void Clear();
    // Makes room for n entries in all: exactly n on an empty array, else
    // at least twice the room there is (no effect below it).
    void Reserve(uint32_t n);
    // Frees the entry array's spare room (once no more names are coming).
    void Trim();

    class Iterator {
    public:
        Iterator(const QV_XMLAttributeTable* table, uint32_t slot) : table(table), slot(slot) { Skip(); }
        QV_XMLAttributeEntry* operator*() const { return table->EntryAt(table->SlotValue(slot) - 1); }
        Iterator& operator++()
        {
            ++slot;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& o) const { return slot != o.slot; }
        bool operator==(const Iterator& o) const { return slot == o.slot; }

    private:
        void Skip()
        {
            if (!table->IsBig()) {
                // A small row knows its filled slots: no walk over the gaps.
                const uint32_t rest = slot < kSmallSlots ? table->row.small.filled >> slot : 0;
                slot = rest != 0 ? slot + static_cast<uint32_t>(__builtin_ctz(rest)) : table->size;
                return;
            }
            while (slot < table->size && table->row.big.slots[slot] == 0)
                ++slot;
        }
        const QV_XMLAttributeTable* table;
        uint32_t slot;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size); }

private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    // Index rows up to this many slots are bytes inside the table (13 holds
    // a table made for 10).
    static const uint32_t kSmallSlots = 13;

    template <class V>
    void Store(const QV_XMLQName& name, V&& value);
    void DestroyEntries();
    void FreeEntries();
    static QV_XMLAttributeEntry* NewArray(uint32_t n);
    // Moves the stored entries to moved, an array of n entries, and frees the old one.
    void MoveInto(QV_XMLAttributeEntry* moved, uint32_t n);
    void Reallocate(uint32_t n);
    uint32_t SlotValue(uint32_t slot) const { return IsBig() ? row.big.slots[slot] : row.small.slots[slot]; }
    QV_XMLAttributeEntry* EntryAt(uint32_t number) const { return entries + number; }
    uint32_t FindSlot(const QV_XMLQName& name) const;
    // The first free slot of hash h's probe sequence at or after the given
    // step; the step it was found at goes to landed.
    uint32_t FreeSlotFrom(uint32_t h, uint32_t probe, uint32_t& landed) const;
    // A free slot for a name the table does not hold.
    uint32_t PlaceAbsent(const QV_XMLQName& name);
    void Occupy(uint32_t slot, uint32_t value);
    // Indexes entry number at slot (its free slot found before it was
    // stored), growing the row first when it is full.
    bool Index(uint32_t number, uint32_t slot);
    bool Resize(uint32_t capacity);

    // The probe sequence follows the local name alone, so names that differ
    // only in namespace share one, and each lookup or insertion would walk
    // past all of them. A large table finds names through a hash of the
    // whole key instead, and places each new entry where the walk would,
    // resuming after the step where the last entry of its hash landed (slots
    // only fill until the table is cleared or grows).
    struct LargeIndex;
    static const uint32_t kLargeFrom = 32;
    void BuildLarge();

    // A row of more than kSmallSlots slots is an array of its own; only
    // such a table may have a large index.
    bool IsBig() const { return size > kSmallSlots; }
    uint32_t* BigSlots() const { return IsBig() ? row.big.slots : nullptr; }
    LargeIndex* Large() const { return IsBig() ? row.big.large : nullptr; }

    // The two forms of the index share their bytes.
    union Row {
        struct {
            uint16_t filled;   // one bit for each filled slot
            uint8_t slots[kSmallSlots];
        } small;
        struct {
            uint32_t* slots;
            LargeIndex* large;
        } big;
    };

    QV_XMLAttributeEntry* entries = nullptr;
    Row row = {};
    uint32_t count = 0;      // indexed entries
    uint32_t size = 0;       // slots
    uint32_t stored = 0;     // entries constructed (an entry the index refused stays stored)
    uint32_t room = 0;       // entries the array holds
};
