/*
 * Caches the prefix/local split of UTF-16 names so that a repeated name is split only once. Each
 * name's text is appended to one buffer, and an open-addressing table of slots keeps its hash, its
 * offset and length in that buffer, and the split result. split hashes the text and probes with
 * find; a miss splits the name, grows the table once it would pass half full, and fills the free
 * slot. A slot with length 0 is empty.
 */
#include "xml/inc/QV_XMLSplitNameCache.h"

#include <cstring>

namespace {

// Names are short: a word at a time, then the last units one by one.
uint64_t hashName(const char16_t* text, size_t length)
{
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    // Four UTF-16 units go in per 64-bit word: a 6-unit name takes one word step, then two
    // single-unit steps.
    for (; i + 4 <= length; i += 4) {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    for (; i < length; ++i)
        h = (h ^ text[i]) * 0x100000001B3ull;
    h ^= h >> 29;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
}

}  // namespace

QV_XMLSplitName QV_XMLSplitNameCache::split(const char16_t* text, size_t length)
{
    // Empty names are never stored, since a slot with length 0 marks a free slot.
    if (length == 0)
        return SplitQNameW(text, 0);
    // Sized on first use; find and grow need a power-of-two size for their masks.
    if (slots.empty())
        slots.resize(64);
    const uint64_t hash = hashName(text, length);
    size_t i = find(text, length, hash);
    if (slots[i].length != 0)
        return slots[i].parts;
    QV_XMLSplitName parts = SplitQNameW(text, static_cast<unsigned>(length));
    // A name is kept whole or not at all: the table grows and the text is
    // appended before the slot is filled.
    if ((used + 1) * 2 > slots.size()) {
        grow();
        // Growing moves every entry, so the free slot must be found again.
        i = find(text, length, hash);
    }
    const size_t offset = names.size();
    // Slots keep offsets rather than pointers, so the buffer may reallocate as it grows.
    names.append(text, length);
    Slot& slot = slots[i];
    slot.hash = hash;
    slot.offset = offset;
    slot.length = length;
    slot.parts = parts;
    ++used;
    return parts;
}

size_t QV_XMLSplitNameCache::find(const char16_t* text, size_t length, uint64_t hash) const
{
    const size_t mask = slots.size() - 1;
    size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.length == 0)
            return i;
        // Hash and length are compared first, so memcmp runs only on likely matches.
        if (slot.hash == hash && slot.length == length &&
            std::memcmp(names.data() + slot.offset, text, length * sizeof(char16_t)) == 0)
            return i;
    }
}

void QV_XMLSplitNameCache::grow()
{
    // The new table is made empty at twice the size and swapped in; old then holds the previous
    // entries for reinsertion.
    std::vector<Slot, QV_XMLBufferAllocator<Slot>> old(slots.size() * 2);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.length == 0)
            continue;
        // Entries are reinserted by their stored hash without reading their text; they are
        // distinct, so each needs only a free slot.
        size_t i = slot.hash & mask;
        while (slots[i].length != 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
}
