#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>

// Smallest prime-table entry that is at least n; 0 when n is above the last
// entry (9399937).
uint32_t QVPSHashSetNextPrime(uint32_t n);

// Hash of a pointer value: the two 32-bit halves folded together.
uint32_t QVPSHashPointer(const void* pointer);

// Open-addressing hash table with double hashing over entry pointers.
//
// Traits describe one instantiation:
//   using Key = ...;                                   the looked-up key
//   static uint32_t Hash(const Key& key);
//   static bool Equal(const T& entry, const Key& key);
//   static const Key& KeyOf(const T& entry);            (or returning Key by value)
// and, only for tables that use Set:
//   static T* Create(const Key& key, V&& value);
//   static void Assign(T& entry, V&& value);
//
// The table deletes its entries in Clear and in its destructor when it owns
// them (every table but the atom table does).
template <class T, class Traits>
class QVPSHashSet {
public:
    using Key = typename Traits::Key;

    static constexpr float sizeFactor = 1.27f;
    static constexpr float load = 0.8f;
    static constexpr float growth = 1.25f;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    explicit QVPSHashSet(uint32_t capacity, bool ownsEntries = true) : ownsEntries(ownsEntries) {
        Resize(capacity);
    }
    // As above, with a slot array of the owner's for tables of up to
    // fixedCount slots (small tables then need no allocation of their own).
    // The array must outlive the set.
    QVPSHashSet(uint32_t capacity, bool ownsEntries, T** fixedSlots, uint32_t fixedCount)
        : ownsEntries(ownsEntries), fixedSlots(fixedSlots), fixedCount(fixedCount) {
        Resize(capacity);
    }
    ~QVPSHashSet() {
        if (ownsEntries) Clear();
        if (slots != fixedSlots) std::free(slots);
    }
    QVPSHashSet(const QVPSHashSet&) = delete;
    QVPSHashSet& operator=(const QVPSHashSet&) = delete;

    static uint32_t NextPrime(uint32_t n) { return QVPSHashSetNextPrime(n); }

    // The slot holding an entry equal to key, else the slot where it would be
    // inserted; kNoSlot when the table has no slots (or is full of removed
    // markers and live entries).
    uint32_t FindSlot(const Key& key) const {
        if (size == 0) return kNoSlot;
        uint32_t h = Traits::Hash(key);
        uint32_t slot = h % size;
        uint32_t step = (h % (size - 2)) + 1;
        uint32_t firstRemoved = kNoSlot;
        for (uint32_t probe = 0; probe < size; ++probe) {
            T* e = slots[slot];
            if (e == nullptr) return firstRemoved != kNoSlot ? firstRemoved : slot;
            if (e == Removed()) {
                if (firstRemoved == kNoSlot) firstRemoved = slot;
            } else if (Traits::Equal(*e, key)) {
                return slot;
            }
            slot += step;
            if (slot >= size) slot -= size;
        }
        return firstRemoved;
    }

    // The entry equal to key, or null.
    T* Find(const Key& key) const {
        uint32_t s = FindSlot(key);
        if (s == kNoSlot) return nullptr;
        return Live(slots[s]) ? slots[s] : nullptr;
    }

    // True when the entry was stored or this very object is already present;
    // false for null, for a different but equal entry, or when growing failed.
    bool Insert(T* entry) {
        if (entry == nullptr) return false;
        uint32_t s = FindSlot(Traits::KeyOf(*entry));
        if (s != kNoSlot && Live(slots[s])) return slots[s] == entry;
        if (count >= threshold || s == kNoSlot) {
            if (!Resize(static_cast<uint32_t>(std::ceil(static_cast<float>(count) * growth))))
                return false;
            s = FindSlot(Traits::KeyOf(*entry));
            if (s == kNoSlot) return false;
        }
        slots[s] = entry;
        ++count;
        return true;
    }

    // An existing equal entry gets the value; otherwise a new entry is made.
    // Returns false when the new entry could not be stored (it is then
    // deleted again).
    template <class V>
    bool Set(const Key& key, V&& value) {
        T* existing = Find(key);
        if (existing != nullptr) {
            Traits::Assign(*existing, std::forward<V>(value));
            return true;
        }
        T* created = Traits::Create(key, std::forward<V>(value));
        if (!Insert(created)) {
            delete created;
            return false;
        }
        return true;
    }

    // Takes the entry equal to key out of the table without deleting it.
    T* Remove(const Key& key) {
        uint32_t s = FindSlot(key);
        if (s == kNoSlot || !Live(slots[s])) return nullptr;
        T* e = slots[s];
        slots[s] = Removed();
        --count;
        return e;
    }

    // Grows (never shrinks below count) to hold n entries; false when the
    // prime table is exhausted or memory is refused, the table unchanged.
    bool Resize(uint32_t n) {
        uint32_t m = n > count ? n : count;
        float want = std::ceil(static_cast<float>(m) * sizeFactor);
        // Beyond the prime table (and beyond 32 bits) there is no size.
        if (!(want <= 9399937.0f)) return false;
        uint32_t newSize = NextPrime(static_cast<uint32_t>(want));
        if (newSize == 0) return false;
        if (newSize == size) return true;
        T** newSlots;
        if (newSize <= fixedCount && slots != fixedSlots) {
            newSlots = fixedSlots;
            for (uint32_t i = 0; i < newSize; ++i) newSlots[i] = nullptr;
        } else {
            newSlots = static_cast<T**>(std::calloc(newSize, sizeof(T*)));
        }
        if (newSlots == nullptr) return false;
        T** oldSlots = slots;
        uint32_t oldSize = size;
        slots = newSlots;
        size = newSize;
        threshold = static_cast<uint32_t>(std::floor(static_cast<float>(newSize) * load));
        Rehash(oldSlots, oldSize);
        if (oldSlots != fixedSlots) std::free(oldSlots);
        return true;
    }

    // Stores every live entry of the old slots (in their order) at its slot
    // in the current array. Entries that share a hash share a probe
    // sequence, and each would walk past all that came before it; once a
    // walk grows long, the next entry of that hash resumes where it ended
    // (slots only fill during a rehash, so the place found is the same).
    void Rehash(T** oldSlots, uint32_t oldSize) {
        std::unordered_map<uint32_t, uint32_t> resume;
        for (uint32_t i = 0; i < oldSize; ++i) {
            T* e = oldSlots[i];
            if (!Live(e)) continue;
            uint32_t h = Traits::Hash(Traits::KeyOf(*e));
            uint32_t probe = 0;
            if (!resume.empty()) {
                auto it = resume.find(h);
                if (it != resume.end()) probe = it->second;
            }
            uint32_t landed = PlaceFrom(e, h, probe);
            if (landed >= kLongWalk) resume[h] = landed + 1;
        }
    }


    // Deletes every live entry (owned tables) and empties all slots.
    void Clear() {
        for (uint32_t i = 0; i < size; ++i) {
            T* e = slots[i];
            if (!Live(e)) continue;
            slots[i] = Removed();
            --count;
            if (ownsEntries) delete e;
        }
        for (uint32_t i = 0; i < size; ++i) slots[i] = nullptr;
        count = 0;
    }

    uint32_t GetCount() const { return count; }
    uint32_t GetSize() const { return size; }
    uint32_t GetThreshold() const { return threshold; }

    // Slot i's entry, or null for an empty or removed slot; iterate 0..size-1.
    T* SlotAt(uint32_t i) const { return i < size && Live(slots[i]) ? slots[i] : nullptr; }

    class Iterator {
    public:
        Iterator(const QVPSHashSet* set, uint32_t i) : set(set), i(i) { Skip(); }
        T* operator*() const { return set->slots[i]; }
        Iterator& operator++() { ++i; Skip(); return *this; }
        bool operator!=(const Iterator& o) const { return i != o.i; }
        bool operator==(const Iterator& o) const { return i == o.i; }
    private:
        void Skip() { while (i < set->size && !Live(set->slots[i])) ++i; }
        const QVPSHashSet* set;
        uint32_t i;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size); }

private:
    static constexpr uint32_t kLongWalk = 8;

    static T* Removed() { return reinterpret_cast<T*>(static_cast<uintptr_t>(1)); }

    // Stores the entry in the first free slot of hash h's probe sequence at
    // or after the given step; returns that step (kNoSlot when none is free).
    uint32_t PlaceFrom(T* entry, uint32_t h, uint32_t probe) {
        if (size == 0) return kNoSlot;
        uint32_t step = (h % (size - 2)) + 1;
        uint32_t slot = static_cast<uint32_t>((uint64_t(h % size) + uint64_t(probe) * step) % size);
        for (; probe < size; ++probe) {
            if (!Live(slots[slot])) {
                slots[slot] = entry;
                return probe;
            }
            slot += step;
            if (slot >= size) slot -= size;
        }
        return kNoSlot;
    }

    static bool Live(T* e) { return e != nullptr && e != Removed(); }

    uint32_t count = 0;
    uint32_t threshold = 0;
    uint32_t size = 0;
    T** slots = nullptr;
    bool ownsEntries;
    T** fixedSlots = nullptr;
    uint32_t fixedCount = 0;
};

// Traits for sets of plain pointers compared by identity (namespace sets).
template <class T>
struct QVPSHashPointerTraits {
    using Key = const T*;
    static uint32_t Hash(const Key& key) { return QVPSHashPointer(key); }
    static bool Equal(const T& entry, const Key& key) { return &entry == key; }
    static Key KeyOf(const T& entry) { return &entry; }
};
