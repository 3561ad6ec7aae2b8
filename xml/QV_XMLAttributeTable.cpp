/*
 * Maps attribute qualified names to values. Entries sit in a pooled array in insertion order and
 * are found through an open-addressed row whose slots hold an entry number plus one, with 0
 * meaning empty. A small table packs its row into shape, using four bits per slot above kSlotShift
 * with the row size in the low four bits. A larger one moves the row into a heap Big record that
 * also keeps the count, and from kLargeFrom entries on it adds a LargeIndex map for lookups
 * together with, for each hash, the probe at which the next free-slot search resumes. Store finds
 * or appends an entry and then Index places it, growing the row through Resize. An entry counts as
 * stored only after it has been indexed.
 */
#include "xml/inc/QV_XMLAttributeTable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "psutil/QVPSHashSet.h"

// Every element with extra attributes holds one: two words.
static_assert(sizeof(QV_XMLAttributeTable) == 2 * sizeof(void*), "a table is its entries and one word");

namespace {

// The growth rules of QVPSHashSet, which fix the slot order.
struct KeyOnly {
    using Key = QV_XMLQName;
};
using Rules = QVPSHashSet<QV_XMLAttributeEntry, KeyOnly>;

// The hash is the local name's atom id. FindSlot treats an equal hash in the same namespace as the
// same name.
uint32_t hashOf(const QV_XMLQName& name)
{
    return name.localName != nullptr ? name.localName->id : 0;
}

// The count that makes a row of the given size grow.
uint32_t thresholdOf(uint32_t size)
{
    // Once the count reaches this many entries, the row must grow.
    return static_cast<uint32_t>(std::floor(static_cast<float>(size) * Rules::load));
}

// Slot counts of the small rows, worked out once: every element with extra
// attributes makes a table.
struct SmallShape {
    // One row size for each capacity from 0 to 13.
    uint32_t size[14] = {};
};

const SmallShape& smallShapes()
{
    static const SmallShape shapes = [] {
        SmallShape s;
        for (uint32_t capacity = 0; capacity < 14; ++capacity) {
            // A capacity's row size is the next prime from QVPSHashSetNextPrime after
            // ceil(capacity * sizeFactor).
            const float want = std::ceil(static_cast<float>(capacity) * Rules::sizeFactor);
            s.size[capacity] = QVPSHashSetNextPrime(static_cast<uint32_t>(want));
        }
        return s;
    }();
    return shapes;
}

}  // namespace

// byName maps a (namespace, hash) key to an entry number. resume remembers, for each hash, how
// many probes of its free-slot walk are already occupied. Slots are only ever filled, until Clear
// drops this index or Resize rebuilds resume, so the walk can carry on from there.
struct QV_XMLAttributeTable::LargeIndex {
    struct KeyHash {
        size_t operator()(const std::pair<const QV_XMLNameSpace*, uint32_t>& k) const
        {
            // The namespace pointer hash is XORed with the id multiplied by a fixed odd constant.
            return std::hash<const void*>()(k.first) ^ (size_t(k.second) * 0x9E3779B97F4A7C15ull);
        }
    };
    static std::pair<const QV_XMLNameSpace*, uint32_t> KeyOf(const QV_XMLQName& name)
    {
        return {name.nameSpace, hashOf(name)};
    }
    std::unordered_map<std::pair<const QV_XMLNameSpace*, uint32_t>, uint32_t, KeyHash> byName;  // -> entry number
    std::unordered_map<uint32_t, uint32_t> resume;  // hash -> first step not known to be taken
};

QV_XMLAttributeTable::QV_XMLAttributeTable(uint32_t capacity)
{
    const SmallShape& shapes = smallShapes();
    // A capacity whose row fits in the packed bits needs no heap memory at all; only the size is
    // set.
    if (capacity < 14 && shapes.size[capacity] <= kSmallSlots) {
        shape = shapes.size[capacity];
        return;
    }
    // The Big record starts with no row and size 0, so Resize sees an empty old row and only has
    // to build the new one.
    HoldBig(new Big{nullptr, nullptr, 0, 0, 0, 0});
    if (!Resize(capacity)) {
        // The constructor has not finished, so the destructor will not run; the record is freed
        // here.
        delete BigPart();
        throw std::bad_alloc();
    }
}

// Made small first: should the copy fail, the destructor runs (the
// delegated constructor has ended).
QV_XMLAttributeTable::QV_XMLAttributeTable(const QV_XMLAttributeTable& other) : QV_XMLAttributeTable(0u)
{
    // The row is sized for every entry of other and the room is made exact before the entries are
    // put in, in other's order.
    if (!Resize(other.Count()))
        throw std::bad_alloc();
    Reallocate(other.Count());
    for (QV_XMLAttributeEntry* e : other)
        Put(e->name, e->value);
}

QV_XMLAttributeTable::~QV_XMLAttributeTable()
{
    // Entries are destroyed before their pool memory is returned.
    DestroyEntries();
    FreeEntries();
    if (IsBig()) {
        std::free(BigPart()->slots);
        delete BigPart()->large;
        delete BigPart();
    }
}

uint32_t QV_XMLAttributeTable::Count() const
{
    // A small table indexes every entry it stores.
    return IsBig() ? BigPart()->count : Stored();
}

void QV_XMLAttributeTable::MakeBig()
{
    // The heap row keeps the current slot values in their current positions, so no entry has to be
    // placed again.
    const uint32_t size = Size();
    auto* slots = static_cast<uint32_t*>(std::calloc(size, sizeof(uint32_t)));
    if (slots == nullptr)
        throw std::bad_alloc();
    for (uint32_t i = 0; i < size; ++i)
        slots[i] = SlotValue(i);
    Big* big;
    try {
        big = new Big{slots, nullptr, Count(), size, Stored(), Room()};
    } catch (...) {
        std::free(slots);
        throw;
    }
    HoldBig(big);
}

void QV_XMLAttributeTable::FreeEntries()
{
    // The pool is given the same byte size the array was allocated with.
    if (entries != nullptr)
        QV_XMLObjectPool::Free(entries, Room() * sizeof(QV_XMLAttributeEntry));
    entries = nullptr;
    SetRoom(0);
}

QV_XMLAttributeEntry* QV_XMLAttributeTable::NewArray(uint32_t n)
{
    // Zero entries give no array, which keeps entries null exactly when room is 0.
    if (n == 0)
        return nullptr;
    // Refuses any n whose byte size would not fit in 32 bits.
    if (n > 0xFFFFFFFFu / sizeof(QV_XMLAttributeEntry))
        throw std::bad_alloc();
    return static_cast<QV_XMLAttributeEntry*>(QV_XMLObjectPool::Allocate(n * sizeof(QV_XMLAttributeEntry)));
}

void QV_XMLAttributeTable::MoveInto(QV_XMLAttributeEntry* moved, uint32_t n)
{
    static_assert(std::is_nothrow_move_constructible<QV_XMLAttributeEntry>::value, "entries move freely");
    const uint32_t stored = Stored();
    // Only the stored entries are moved; the rest of the old array is raw memory.
    for (uint32_t i = 0; i < stored; ++i) {
        new (moved + i) QV_XMLAttributeEntry(std::move(entries[i]));
        entries[i].~QV_XMLAttributeEntry();
    }
    FreeEntries();
    entries = moved;
    SetRoom(n);
}

void QV_XMLAttributeTable::Reallocate(uint32_t n)
{
    // Asking for the current room does nothing.
    if (n != Room()) {
        FitRoom(n);
        MoveInto(NewArray(n), n);
    }
}

void QV_XMLAttributeTable::Reserve(uint32_t n)
{
    const uint32_t room = Room();
    // Room 4 asked for 5 becomes 8; asked for 10 it becomes 10. An empty array gets exactly n.
    if (n > room)
        Reallocate(room == 0 || n > 2 * room ? n : 2 * room);
}

void QV_XMLAttributeTable::Trim()
{
    Reallocate(Stored());
}

// With a prime size, a step between 1 and size - 2 visits every slot within size probes. For size
// 7 and h 20, the walk starts at 6 with step 1.
uint32_t QV_XMLAttributeTable::FindSlot(const QV_XMLQName& name) const
{
    const uint32_t size = Size();
    if (size == 0)
        return kNoSlot;
    const uint32_t h = hashOf(name);
    uint32_t slot = h % size;
    const uint32_t step = (h % (size - 2)) + 1;
    for (uint32_t probe = 0; probe < size; ++probe) {
        const uint32_t value = SlotValue(slot);
        // An empty slot ends the walk: the name is absent, and this is the slot where it would go.
        if (value == 0)
            return slot;
        const QV_XMLAttributeEntry* e = EntryAt(value - 1);
        if (e->name->nameSpace == name.nameSpace && hashOf(e->name) == h)
            return slot;
        slot += step;
        if (slot >= size)
            slot -= size;
    }
    // A full row without the name gives kNoSlot.
    return kNoSlot;
}

uint32_t QV_XMLAttributeTable::FreeSlotFrom(uint32_t h, uint32_t probe, uint32_t& landed) const
{
    const uint32_t size = Size();
    if (size == 0)
        return kNoSlot;
    const uint32_t step = (h % (size - 2)) + 1;
    // Jumps straight to the probe-th position of the same walk FindSlot takes, with 64-bit
    // arithmetic so probe * step cannot overflow.
    uint32_t slot = static_cast<uint32_t>((uint64_t(h % size) + uint64_t(probe) * step) % size);
    for (; probe < size; ++probe) {
        if (SlotValue(slot) == 0) {
            // landed tells the caller which probe of the walk found the free slot.
            landed = probe;
            return slot;
        }
        slot += step;
        if (slot >= size)
            slot -= size;
    }
    return kNoSlot;
}

uint32_t QV_XMLAttributeTable::PlaceAbsent(const QV_XMLQName& name)
{
    LargeIndex* large = Large();
    if (large == nullptr)
        return FindSlot(name);
    const uint32_t h = hashOf(name);
    const auto known = large->resume.find(h);
    assert(known != large->resume.end());   // Index and Resize made it known
    uint32_t landed = 0;
    const uint32_t slot = FreeSlotFrom(h, known->second, landed);
    if (slot != kNoSlot)
        known->second = landed + 1;
    return slot;
}

void QV_XMLAttributeTable::Occupy(uint32_t slot, uint32_t value)
{
    if (IsBig())
        BigPart()->slots[slot] = value;
    else
        shape |= uint64_t(value) << (kSlotShift + 4 * slot);   // the slot was free
}

QV_XMLAttributeTable::LargeIndex* QV_XMLAttributeTable::BuildLarge(uint32_t number) const
{
    std::unique_ptr<LargeIndex> large(new LargeIndex());
    const uint32_t size = Size();
    // Every occupied slot is indexed, plus the entry being added, which has no slot yet.
    for (uint32_t i = 0; i < size; ++i)
        if (const uint32_t value = SlotValue(i))
            large->byName.emplace(LargeIndex::KeyOf(EntryAt(value - 1)->name), value - 1);
    large->byName.emplace(LargeIndex::KeyOf(EntryAt(number)->name), number);
    return large.release();
}

QV_XMLAttributeEntry* QV_XMLAttributeTable::Find(const QV_XMLQName& name) const
{
    if (LargeIndex* large = Large()) {
        auto it = large->byName.find(LargeIndex::KeyOf(name));
        return it == large->byName.end() ? nullptr : EntryAt(it->second);
    }
    const uint32_t slot = FindSlot(name);
    if (slot == kNoSlot)
        return nullptr;
    const uint32_t value = SlotValue(slot);
    // FindSlot can return an empty slot, which means the name is absent.
    return value != 0 ? EntryAt(value - 1) : nullptr;
}

bool QV_XMLAttributeTable::Resize(uint32_t capacity)
{
    const uint32_t count = Count();
    // The new row never holds fewer entries than are already stored.
    const uint32_t m = capacity > count ? capacity : count;
    const float want = std::ceil(static_cast<float>(m) * Rules::sizeFactor);
    // The negated comparison also refuses NaN.
    if (!(want <= 9399937.0f))
        return false;
    const uint32_t newSize = QVPSHashSetNextPrime(static_cast<uint32_t>(want));
    if (newSize == 0)
        return false;
    const uint32_t oldSize = Size();
    if (newSize == oldSize)
        return true;
    // The old row, in slot order, is indexed again into the new one.
    const uint64_t oldShape = shape;
    uint32_t* oldBig = BigSlots();
    // The row stays packed only if both the new size and the room fit and the table is not already
    // big; a big table never becomes small again.
    const bool small = newSize <= kSmallSlots && Room() <= kSmallRoom && !IsBig();
    if (small) {
        // Keeps the bits below kSlotShift apart from the size nibble, clears every slot nibble and
        // sets the new size.
        shape = (oldShape & ((uint64_t(1) << kSlotShift) - 1) & ~uint64_t(0xF)) | newSize;
    } else {
        auto* newBig = static_cast<uint32_t*>(std::calloc(newSize, sizeof(uint32_t)));
        if (newBig == nullptr)
            return false;
        // Every walk starts over in the new row. Each hash is known to the
        // large index before the row changes, so that placing the entries
        // again allocates nothing.
        std::unordered_map<uint32_t, uint32_t> resume;
        // Only tables that already have the large index need resume filled in beforehand. A
        // failure here leaves the table exactly as it was.
        if (Large() != nullptr) {
            try {
                for (uint32_t number = 0; number < count; ++number)
                    resume.try_emplace(hashOf(EntryAt(number)->name), 0);
            } catch (const std::bad_alloc&) {
                std::free(newBig);
                return false;
            }
        }
        if (!IsBig()) {
            // The nothrow form lets failure return false with the old packed row untouched.
            Big* big = new (std::nothrow) Big{newBig, nullptr, count, newSize, Stored(), Room()};
            if (big == nullptr) {
                std::free(newBig);
                return false;
            }
            HoldBig(big);
        } else {
            BigPart()->slots = newBig;
            BigPart()->size = newSize;
            // The fresh resume replaces the old one, since walks in the new row start from probe
            // 0.
            if (LargeIndex* large = BigPart()->large)
                large->resume.swap(resume);
        }
    }
    // Every old value is placed again in old slot order; PlaceAbsent already uses the new size.
    for (uint32_t i = 0; i < oldSize; ++i) {
        const uint32_t value = oldBig != nullptr ? oldBig[i] : static_cast<uint32_t>(oldShape >> (kSlotShift + 4 * i)) & 0xF;
        if (value != 0)
            Occupy(PlaceAbsent(EntryAt(value - 1)->name), value);
    }
    // The old heap row is freed only after every value has been copied out of it; a packed row has
    // nothing to free.
    std::free(oldBig);
    return true;
}

bool QV_XMLAttributeTable::Index(uint32_t number, uint32_t slot)
{
    const QV_XMLQName& name = EntryAt(number)->name.get();
    // A large table has not looked for the slot yet; a small one found none
    // only when its row is full.
    const bool rowFull = Large() == nullptr && slot == kNoSlot;
    const uint32_t count = Count();
    if (count >= thresholdOf(Size()) || rowFull) {
        // A grown row holds the same entries: the table is whole either way.
        if (!Resize(static_cast<uint32_t>(std::ceil(static_cast<float>(count) * Rules::growth))))
            return false;
        // A slot found in the old row means nothing in the new one.
        slot = kNoSlot;
    }
    LargeIndex* large = Large();
    std::unique_ptr<LargeIndex> built;
    if (large != nullptr) {
        // try_emplace leaves an existing resume point for this hash as it is.
        large->resume.try_emplace(hashOf(name), 0);   // a hash known with no step taken changes no walk
        large->byName.emplace(LargeIndex::KeyOf(name), number);
    } else if (IsBig() && count + 1 >= kLargeFrom && Size() > kSmallSlots) {
        built.reset(BuildLarge(number));
    }
    if (slot == kNoSlot)
        slot = PlaceAbsent(name);
    if (slot == kNoSlot) {
        // Undoes the byName entry so the index matches the row again; a freshly built index is
        // discarded by its unique_ptr.
        if (large != nullptr)
            large->byName.erase(LargeIndex::KeyOf(name));
        return false;
    }
    // Entry numbers of a small row stay below its threshold (10).
    Occupy(slot, number + 1);
    if (!IsBig())
        return true;
    Big* big = BigPart();
    // Only a big table keeps a count; a small one uses Stored.
    ++big->count;
    if (built != nullptr)
        big->large = built.release();
    return true;
}

template <class V>
void QV_XMLAttributeTable::Store(const QV_XMLQName& name, V&& value)
{
    uint32_t slot = kNoSlot;
    if (LargeIndex* large = Large()) {
        auto it = large->byName.find(LargeIndex::KeyOf(name));
        if (it != large->byName.end()) {
            // An existing name gets the new value, and no entry is added.
            EntryAt(it->second)->value = std::forward<V>(value);
            return;
        }
    } else {
        // One probe serves both the lookup and the new entry's place.
        slot = FindSlot(name);
        if (slot != kNoSlot && SlotValue(slot) != 0) {
            EntryAt(SlotValue(slot) - 1)->value = std::forward<V>(value);
            return;
        }
    }
    const uint32_t number = Stored();
    const uint32_t room = Room();
    if (number == room) {
        // One step at a time while small, where Trim would find little to
        // give back; doubling beyond, so that a large table stays linear.
        const uint32_t n = room < 8 ? room + 1 : room * 2;
        FitRoom(n);
        QV_XMLAttributeEntry* moved = NewArray(n);
        // Built before the old entries move: name or value may be one of them.
        try {
            new (moved + number) QV_XMLAttributeEntry{name, std::forward<V>(value)};
        } catch (...) {
            // The old entries have not moved yet, so freeing the new array leaves the table
            // unchanged.
            QV_XMLObjectPool::Free(moved, n * sizeof(QV_XMLAttributeEntry));
            throw;
        }
        MoveInto(moved, n);
    } else {
        new (entries + number) QV_XMLAttributeEntry{name, std::forward<V>(value)};
    }
    // Only a table beyond the largest size (or out of memory) refuses an
    // entry; the entry goes again. Counted as stored once indexed, so that
    // a small table's entries are all indexed.
    bool indexed;
    try {
        // If indexing throws or fails, the new entry is destroyed and stored stays as it was, so
        // the table keeps its old entries, although the room may have grown.
        indexed = Index(number, slot);
    } catch (...) {
        EntryAt(number)->~QV_XMLAttributeEntry();
        throw;
    }
    if (!indexed) {
        EntryAt(number)->~QV_XMLAttributeEntry();
        throw std::bad_alloc();
    }
    SetStored(number + 1);
}

void QV_XMLAttributeTable::Put(const QV_XMLQName& name, const XMLPD_WString& value)
{
    // Put copies the value, while the rvalue overload moves it in.
    Store(name, value);
}

void QV_XMLAttributeTable::Put(const QV_XMLQName& name, XMLPD_WString&& value)
{
    Store(name, std::move(value));
}

void QV_XMLAttributeTable::Clear()
{
    if (IsBig()) {
        Big* big = BigPart();
        // A big table keeps its row and size, empties every slot and drops the large index.
        std::memset(big->slots, 0, big->size * sizeof(uint32_t));
        delete big->large;
        big->large = nullptr;
        big->count = 0;
    } else {
        // A small table keeps its size bits and clears every slot nibble.
        shape &= (uint64_t(1) << kSlotShift) - 1;
    }
    // The room is kept, so refilling needs no new array.
    DestroyEntries();
}

bool QV_XMLAttributeTable::CheckInvariants() const
{
    const uint32_t size = Size();
    const uint32_t stored = Stored();
    const uint32_t room = Room();
    // The probe step is taken modulo size - 2.
    if (size < 3 || stored > room || (entries == nullptr) != (room == 0))
        return false;
    if (IsBig()) {
        const Big* big = BigPart();
        // The large index must exist exactly when stored reaches kLargeFrom, and when it exists it
        // must hold every entry.
        if (big->slots == nullptr || big->count != stored || (big->large != nullptr) != (stored >= kLargeFrom))
            return false;
        if (big->large != nullptr && big->large->byName.size() != stored)
            return false;
    } else if (size > kSmallSlots || (size < kSmallSlots && (shape >> (kSlotShift + 4 * size)) != 0)) {
        return false;
    }
    std::vector<bool> indexed(stored);
    uint32_t filled = 0;
    for (uint32_t slot = 0; slot < size; ++slot) {
        const uint32_t value = SlotValue(slot);
        if (value == 0)
            continue;
        // Each slot value must name a stored entry, and no entry may be named twice.
        if (value > stored || indexed[value - 1])
            return false;
        indexed[value - 1] = true;
        ++filled;
    }
    if (filled != stored)
        return false;
    for (uint32_t number = 0; number < stored; ++number) {
        const QV_XMLAttributeEntry* e = EntryAt(number);
        // Each entry must be found by its own name, through whichever lookup path the table uses.
        if (Find(e->name) != e || !e->value.CheckInvariants())
            return false;
    }
    return true;
}

void QV_XMLAttributeTable::DestroyEntries()
{
    // Entries are destroyed from last to first.
    for (uint32_t number = Stored(); number > 0; --number)
        entries[number - 1].~QV_XMLAttributeEntry();
    SetStored(0);
}
