#pragma once

#include <cassert>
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
// Documents hold hundreds of thousands of small elements, so a small table
// is two words: its entries, and one word holding its slot count, its
// entry counts and its index, four bits to a slot (entry numbers inside a
// small table stay below 16); a larger one keeps them in a part of its own.
// The entries are one array that grows one entry at a time while small and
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
    uint32_t Count() const;
    void Clear();
    // Makes room for n entries in all: exactly n on an empty array, else
    // at least twice the room there is (no effect below it).
    void Reserve(uint32_t n);
    // Frees the entry array's spare room (once no more names are coming).
    void Trim();

    // Whether the form holds: counts and slots within their bits, every
    // stored entry in one slot and found by its name, its value well formed,
    // and the large index there exactly from kLargeFrom entries on.
    bool CheckInvariants() const;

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
                const uint64_t rest = slot < kSmallSlots ? table->FilledNibbles() >> (4 * slot) : 0;
                slot = rest != 0 ? slot + static_cast<uint32_t>(__builtin_ctzll(rest)) / 4 : table->Size();
                return;
            }
            const Big* big = table->BigPart();
            while (slot < big->size && big->slots[slot] == 0)
                ++slot;
        }
        const QV_XMLAttributeTable* table;
        uint32_t slot;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Size()); }

private:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    // Index rows up to this many slots fit in the small form (13 holds a
    // table made for 10), as do entry arrays up to kSmallRoom.
    static const uint32_t kSmallSlots = 13;
    static const uint32_t kSmallRoom = 15;
    // The small form's word: slot count (never 0, which marks a Big
    // pointer), entries constructed, entries the array holds, then the
    // slots.
    static const unsigned kStoredShift = 4;
    static const unsigned kRoomShift = 8;
    static const unsigned kSlotShift = 12;
    static constexpr uint64_t kNibbleOnes = 0x1111111111111ull;   // one bit in each of 13 slots
    static_assert(kStoredShift >= 4 && kRoomShift >= kStoredShift + 4 && kSlotShift >= kRoomShift + 4,
                  "the small word's fields do not overlap");
    static_assert(kSlotShift + 4 * kSmallSlots <= 64, "a small row's slots fit its word");
    static_assert(kSmallRoom <= 0xF, "a small array's room, and so its entry numbers, fit four bits");
    static_assert(kNibbleOnes == (uint64_t(-1) >> (64 - 4 * kSmallSlots)) / 0xF, "one bit for each small slot");
    struct LargeIndex;
    struct alignas(16) Big {
        uint32_t* slots;
        LargeIndex* large;
        uint32_t count;    // indexed entries
        uint32_t size;     // slots
        uint32_t stored;   // entries constructed
        uint32_t room;     // entries the array holds
    };

    // The small word's slot count sits where a Big's alignment leaves zeros.
    static_assert(alignof(Big) > 0xF, "a Big pointer leaves the slot count's bits free");
    bool IsBig() const { return (shape & 0xF) == 0; }
    Big* BigPart() const
    {
        assert(IsBig() && shape != 0);
        return reinterpret_cast<Big*>(shape);
    }
    void HoldBig(Big* big)
    {
        assert((reinterpret_cast<uint64_t>(big) & 0xF) == 0);
        shape = reinterpret_cast<uint64_t>(big);
    }
    uint32_t Size() const { return IsBig() ? BigPart()->size : static_cast<uint32_t>(shape & 0xF); }
    uint32_t Stored() const { return IsBig() ? BigPart()->stored : static_cast<uint32_t>(shape >> kStoredShift) & 0xF; }
    uint32_t Room() const { return IsBig() ? BigPart()->room : static_cast<uint32_t>(shape >> kRoomShift) & 0xF; }
    void SetStored(uint32_t n)
    {
        if (IsBig())
            BigPart()->stored = n;
        else
            shape = (shape & ~(uint64_t(0xF) << kStoredShift)) | (uint64_t(n) << kStoredShift);
    }
    void SetRoom(uint32_t n)
    {
        if (IsBig())
            BigPart()->room = n;
        else
            shape = (shape & ~(uint64_t(0xF) << kRoomShift)) | (uint64_t(n) << kRoomShift);
    }
    // The lowest bit of each filled slot's four.
    uint64_t FilledNibbles() const
    {
        const uint64_t t = shape >> kSlotShift;
        return (t | t >> 1 | t >> 2 | t >> 3) & kNibbleOnes;
    }
    // Moves a small table's counts and row into a Big of the same size.
    void MakeBig();
    // Makes sure the form holds an entry array of n.
    void FitRoom(uint32_t n)
    {
        if (n > kSmallRoom && !IsBig())
            MakeBig();
    }

    template <class V>
    void Store(const QV_XMLQName& name, V&& value);
    void DestroyEntries();
    void FreeEntries();
    static QV_XMLAttributeEntry* NewArray(uint32_t n);
    // Moves the stored entries to moved, an array of n entries, and frees the old one.
    void MoveInto(QV_XMLAttributeEntry* moved, uint32_t n);
    void Reallocate(uint32_t n);
    uint32_t SlotValue(uint32_t slot) const
    {
        assert(slot < Size());
        return IsBig() ? BigPart()->slots[slot] : static_cast<uint32_t>(shape >> (kSlotShift + 4 * slot)) & 0xF;
    }
    QV_XMLAttributeEntry* EntryAt(uint32_t number) const
    {
        assert(number < Room());
        return entries + number;
    }
    uint32_t FindSlot(const QV_XMLQName& name) const;
    // The first free slot of hash h's probe sequence at or after the given
    // step; the step it was found at goes to landed.
    uint32_t FreeSlotFrom(uint32_t h, uint32_t probe, uint32_t& landed) const;
    // A free slot for a name the table does not hold. A large table's index
    // knows the name's hash already, so that nothing is allocated here.
    uint32_t PlaceAbsent(const QV_XMLQName& name);
    void Occupy(uint32_t slot, uint32_t value);
    // Indexes entry number at slot (its free slot found before it was
    // stored), growing the row first when it is full. Whatever it allocates
    // comes before the entry is counted: when it fails (false, or
    // std::bad_alloc) the table holds what it held.
    bool Index(uint32_t number, uint32_t slot);
    // A row for the capacity, or false with the row as it was.
    bool Resize(uint32_t capacity);

    // The probe sequence follows the local name alone, so names that differ
    // only in namespace share one, and each lookup or insertion would walk
    // past all of them. A large table finds names through a hash of the
    // whole key instead, and places each new entry where the walk would,
    // resuming after the step where the last entry of its hash landed (slots
    // only fill until the table is cleared or grows).
    static const uint32_t kLargeFrom = 32;
    // The index of the entries in the row and of entry number, not yet in it.
    LargeIndex* BuildLarge(uint32_t number) const;

    uint32_t* BigSlots() const { return IsBig() ? BigPart()->slots : nullptr; }
    LargeIndex* Large() const { return IsBig() ? BigPart()->large : nullptr; }

    QV_XMLAttributeEntry* entries = nullptr;
    uint64_t shape = 0;   // the small form's word, or a Big*
};
