#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "psutil/QVPSAtom.h"
#include "psutil/QVPSHashSet.h"

namespace {

struct Item {
    uint32_t key;
    int value;
};

struct ItemTraits {
    using Key = uint32_t;
    static uint32_t Hash(const Key& k) { return k; }
    static bool Equal(const Item& e, const Key& k) { return e.key == k; }
    static Key KeyOf(const Item& e) { return e.key; }
    static Item* Create(const Key& k, int v) { return new Item{k, v}; }
    static void Assign(Item& e, int v) { e.value = v; }
};

using ItemSet = QVPSHashSet<Item, ItemTraits>;

TEST(HashSetTest, SizesFollowThePrimeTableAndGrowthRule) {
    ItemSet set(20);
    EXPECT_EQ(29u, set.GetSize());
    EXPECT_EQ(23u, set.GetThreshold());
    for (uint32_t i = 0; i < 23; ++i) ASSERT_TRUE(set.Insert(new Item{i, 0}));
    EXPECT_EQ(29u, set.GetSize());
    ASSERT_TRUE(set.Insert(new Item{23, 0}));  // the 24th insertion grows first
    EXPECT_EQ(37u, set.GetSize());
    EXPECT_EQ(29u, set.GetThreshold());
    EXPECT_EQ(24u, set.GetCount());
    for (uint32_t i = 0; i < 24; ++i) ASSERT_NE(nullptr, set.Find(i)) << i;

    ItemSet big(1000);
    EXPECT_EQ(1279u, big.GetSize());
    EXPECT_EQ(1023u, big.GetThreshold());
    ItemSet tiny(0);
    EXPECT_EQ(3u, tiny.GetSize());
}

// Slots lent by the owner change where the index lives, never what it
// holds or its order: the same inserts (with collisions, growth past the
// lent array and a clear) give the same slot order as a plain set.
TEST(HashSetTest, LentSlotsKeepTheSameSlotOrder) {
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < 40; ++i) keys.push_back(i * 13 + (i % 3));  // many collide mod 13
    Item* lent[13];
    ItemSet plain(10), withLent(10, true, lent, 13);
    EXPECT_EQ(plain.GetSize(), withLent.GetSize());
    auto order = [](const ItemSet& set) {
        std::vector<uint32_t> out;
        for (const Item* e : set) out.push_back(e->key);
        return out;
    };
    for (size_t n = 0; n < keys.size(); ++n) {
        ASSERT_TRUE(plain.Set(keys[n], int(n)));
        ASSERT_TRUE(withLent.Set(keys[n], int(n)));
        ASSERT_EQ(order(plain), order(withLent)) << n;
    }
    EXPECT_EQ(plain.GetSize(), withLent.GetSize());
    withLent.Clear();
    plain.Clear();
    EXPECT_EQ(0u, withLent.GetCount());
    ASSERT_TRUE(withLent.Set(7, 1));
    ASSERT_TRUE(plain.Set(7, 1));
    EXPECT_EQ(order(plain), order(withLent));
}

// Keys that share a hash share a probe sequence. However many there are,
// growth (which resumes long walks) must put every entry where
// the plain walk from the start of its sequence puts it: the slot
// order is what callers iterate in.
struct SharedHashTraits : ItemTraits {
    static uint32_t Hash(const Key& k) { return k / 1000; }
};

TEST(HashSetTest, SharedHashesKeepThePlainSlotOrder) {
    using SharedSet = QVPSHashSet<Item, SharedHashTraits>;
    std::vector<Item> items;
    for (uint32_t i = 0; i < 700; ++i) items.push_back(Item{(i % 3) * 1000 + i, 0});
    for (uint32_t i = 0; i < 300; ++i) items.push_back(Item{5000000 + i * 1000, 0});   // distinct hashes
    // The model: a fresh walk for every entry, on insertion and on growth.
    std::vector<Item*> model(3, nullptr);
    uint32_t count = 0, threshold = 2;
    auto place = [](std::vector<Item*>& slots, Item* e) {
        uint32_t size = uint32_t(slots.size()), h = SharedHashTraits::Hash(e->key);
        uint32_t slot = h % size, step = h % (size - 2) + 1;
        while (slots[slot] != nullptr) slot = (slot + step) % size;
        slots[slot] = e;
    };
    SharedSet plain(0, false);
    for (Item& item : items) {
        if (count >= threshold) {
            uint32_t size = QVPSHashSetNextPrime(uint32_t(std::ceil(std::ceil(count * 1.25f) * 1.27f)));
            std::vector<Item*> grown(size, nullptr);
            for (Item* e : model)
                if (e != nullptr) place(grown, e);
            model.swap(grown);
            threshold = uint32_t(std::floor(size * 0.8f));
        }
        place(model, &item);
        ++count;
        ASSERT_TRUE(plain.Insert(&item));
    }
    std::vector<uint32_t> expected, fromPlain;
    for (Item* e : model)
        if (e != nullptr) expected.push_back(e->key);
    for (const Item* e : plain) fromPlain.push_back(e->key);
    EXPECT_EQ(expected, fromPlain);
    for (const Item& item : items) ASSERT_EQ(&item, plain.Find(item.key));
}

TEST(HashSetTest, NextPrimeEnds) {
    EXPECT_EQ(3u, ItemSet::NextPrime(0));
    EXPECT_EQ(29u, ItemSet::NextPrime(26));
    EXPECT_EQ(103u, ItemSet::NextPrime(98));
    EXPECT_EQ(9399937u, ItemSet::NextPrime(9399937));
    EXPECT_EQ(0u, ItemSet::NextPrime(9399938));
    ItemSet set(3);
    EXPECT_FALSE(set.Resize(9399937u));  // needs a size beyond the table
    EXPECT_EQ(5u, set.GetSize());
}

TEST(HashSetTest, InsertSameObjectTwiceAndEqualOther) {
    ItemSet set(10);
    Item* a = new Item{7, 1};
    EXPECT_TRUE(set.Insert(a));
    EXPECT_TRUE(set.Insert(a));
    EXPECT_EQ(1u, set.GetCount());
    Item other{7, 2};
    EXPECT_FALSE(set.Insert(&other));
    EXPECT_FALSE(set.Insert(nullptr));
    EXPECT_EQ(a, set.Find(7));
}

TEST(HashSetTest, SetAssignsOrCreatesAndRemoveKeepsProbeChains) {
    ItemSet set(10);
    ASSERT_TRUE(set.Set(5u, 50));
    ASSERT_TRUE(set.Set(5u, 51));
    EXPECT_EQ(1u, set.GetCount());
    EXPECT_EQ(51, set.Find(5)->value);
    // Keys colliding on the same first slot form a chain; removing its head
    // must leave the others reachable and the freed slot reusable.
    uint32_t size = set.GetSize();
    set.Set(5u + size, 1);
    set.Set(5u + 2 * size, 2);
    Item* removed = set.Remove(5);
    ASSERT_NE(nullptr, removed);
    delete removed;
    EXPECT_EQ(nullptr, set.Find(5));
    ASSERT_NE(nullptr, set.Find(5 + 2 * size));
    EXPECT_EQ(2, set.Find(5 + 2 * size)->value);
    set.Set(5u, 9);
    EXPECT_EQ(3u, set.GetCount());
    std::vector<uint32_t> seen;
    for (Item* e : set) seen.push_back(e->key);
    EXPECT_EQ(3u, seen.size());
    set.Clear();
    EXPECT_EQ(0u, set.GetCount());
    EXPECT_EQ(size, set.GetSize());
    EXPECT_EQ(nullptr, set.Find(5 + size));
}

TEST(HashSetTest, StringHash) {
    EXPECT_EQ(0x6122u, QVPSHashString("ab", 2));
    EXPECT_EQ(2u, QVPSHashString("", 0) + 2);
    // A tail byte of 0x80 or above enters sign-extended.
    const char c3[] = "\xC3";
    EXPECT_EQ(((1u << 5) ^ 0xFFFFFFC3u), QVPSHashString(c3, 1));
    // Complete groups: rotate(4,5) = 0x80, xor "abcd" little-endian; no tail step.
    EXPECT_EQ(0x80u ^ 0x64636261u, QVPSHashString("abcd", 4));
}

TEST(HashSetTest, PointerHashFoldsHalves) {
    const void* p = reinterpret_cast<const void*>(uintptr_t(0x0000000100000010ull));
    uint32_t x = 0x1u ^ 0x10u;
    EXPECT_EQ(x ^ (x >> 3), QVPSHashPointer(p));
}

}  // namespace
