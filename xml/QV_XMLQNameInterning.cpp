#include "xml/inc/QV_XMLQNameInterning.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "psutil/QVPSAtom.h"

namespace {

// Open addressing over a power-of-two row of slots that only fill. A larger
// row replaces a fuller one whole; readers that still walk the old row find
// what it held, and a miss there is settled under the lock. Old rows are
// kept (together at most the size of the newest), so no reader ever walks
// freed memory.
struct Row {
    explicit Row(size_t n) : mask(n - 1), slots(new std::atomic<const QV_XMLQName*>[n]), previous(nullptr)
    {
        for (size_t i = 0; i < n; ++i)
            slots[i].store(nullptr, std::memory_order_relaxed);
    }
    const size_t mask;
    std::atomic<const QV_XMLQName*>* const slots;
    Row* previous;
};

struct Table {
    std::atomic<Row*> row{new Row(256)};
    std::mutex lock;
    size_t count = 0;
};

Table& table()
{
    static Table* instance = new Table;   // never destroyed: elements may go during static destruction
    return *instance;
}

size_t hashOf(const QV_XMLQName& name)
{
    const uint64_t local = name.localName != nullptr ? name.localName->id : 0;
    const uint64_t ns = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name.nameSpace) >> 4);
    return static_cast<size_t>((local * 0x9E3779B97F4A7C15ull) ^ (ns * 0xC2B2AE3D27D4EB4Full));
}

const QV_XMLQName* find(const Row& row, const QV_XMLQName& name, size_t hash, size_t& at)
{
    for (size_t i = hash & row.mask;; i = (i + 1) & row.mask) {
        const QV_XMLQName* held = row.slots[i].load(std::memory_order_acquire);
        if (held == nullptr || *held == name) {
            at = i;
            return held;
        }
    }
}

}  // namespace

const QV_XMLQName& QV_XMLInternQName(const QV_XMLQName& name)
{
    Table& t = table();
    const size_t hash = hashOf(name);
    size_t at = 0;
    if (const QV_XMLQName* held = find(*t.row.load(std::memory_order_acquire), name, hash, at))
        return *held;
    std::lock_guard<std::mutex> guard(t.lock);
    Row* row = t.row.load(std::memory_order_relaxed);
    if (const QV_XMLQName* held = find(*row, name, hash, at))
        return *held;
    if ((t.count + 1) * 2 > row->mask + 1) {
        Row* larger = new Row((row->mask + 1) * 2);
        for (size_t i = 0; i <= row->mask; ++i) {
            if (const QV_XMLQName* held = row->slots[i].load(std::memory_order_relaxed)) {
                size_t free = 0;
                find(*larger, *held, hashOf(*held), free);
                larger->slots[free].store(held, std::memory_order_relaxed);
            }
        }
        larger->previous = row;
        t.row.store(larger, std::memory_order_release);
        row = larger;
        find(*row, name, hash, at);
    }
    const QV_XMLQName* made = new QV_XMLQName(name);
    row->slots[at].store(made, std::memory_order_release);
    ++t.count;
    return *made;
}
