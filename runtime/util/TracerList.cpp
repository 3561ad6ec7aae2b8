/*
 * Keeps a sorted fixed-size array of names and non-owned tracer pointers behind one process-wide
 * instance. lookup binary-searches the first `used` entries without a lock. add and remove change
 * the array under the mutex and publish the new count with a release store, which lookup's acquire
 * load pairs with. The hit and miss counters feed getStatistics.
 */
#include "util/TracerList.h"

#include <cstring>

#include "threads/Guard.h"
#include "threads/Mutex.h"
#include "util/Initialize.h"

namespace QVS {

namespace {

std::atomic<TracerList*> processTable{nullptr};
CleanupEntry tableCleanup;

void destroyTable()
{
    // The shared pointer is cleared before the table it held is deleted.
    delete processTable.exchange(nullptr);
}

}  // namespace

TracerList::TracerList(const CacheDescriptor& descriptor)
    : CacheImpl(descriptor), lock(std::make_unique<Mutex>(0))
{
}

TracerList::~TracerList() = default;

TracerList* TracerList::instance()
{
    return createSingleton(processTable, tableCleanup, destroyTable,
                           [] { return new TracerList(CacheDescriptor{"TracerList", "util\\src\\Tracer", 175}); });
}

namespace {

// The counters are statistics, counted without a lock: a plain increment
// costs a load and a store where an atomic add would lock the bus on every
// trace point of the parsers and writers.
void count(std::atomic<int32_t>& counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace

Tracer* TracerList::lookup(const char* name)
{
    int32_t lo = 0;
    // The acquire load pairs with the release store in add and remove, so the entries below the
    // count read are in place.
    int32_t hi = used.load(std::memory_order_acquire);
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        const int order = std::strcmp(table[mid].name.c_str(), name);
        if (order == 0) {
            count(hits);
            return table[mid].tracer;
        }
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    count(misses);
    return nullptr;
}

CacheStatistics TracerList::getStatistics()
{
    CacheStatistics statistics;
    statistics.entries = used.load(std::memory_order_relaxed);
    statistics.capacity = size;
    statistics.hits = hits.load(std::memory_order_relaxed);
    statistics.misses = misses.load(std::memory_order_relaxed);
    return statistics;
}

bool TracerList::add(const std::string& name, Tracer* tracer)
{
    Guard guard(*lock);
    const int32_t count = used.load(std::memory_order_relaxed);
    int32_t position = 0;
    // A linear scan finds the first entry not below name in strcmp order, the order lookup's
    // binary search relies on.
    while (position < count && std::strcmp(table[position].name.c_str(), name.c_str()) < 0)
        ++position;
    // An existing name keeps its slot and only its tracer changes, so the count stays and a full
    // table still accepts it.
    if (position < count && table[position].name == name) {
        table[position].tracer = tracer;
        return true;
    }
    if (count == size)
        return false;
    // Moves the tail up one slot to open position; count < size guarantees slot count exists.
    for (int32_t i = count; i > position; --i)
        table[i] = table[i - 1];
    table[position] = Entry{name, tracer};
    used.store(count + 1, std::memory_order_release);
    return true;
}

void TracerList::remove(Tracer* tracer)
{
    Guard guard(*lock);
    int32_t count = used.load(std::memory_order_relaxed);
    int32_t kept = 0;
    // Kept entries move down in their original order, so sorting holds; the freed tail is reset to
    // empty entries before the smaller count is published.
    for (int32_t i = 0; i < count; ++i)
        if (table[i].tracer != tracer)
            table[kept++] = table[i];
    for (int32_t i = kept; i < count; ++i)
        table[i] = Entry();
    used.store(kept, std::memory_order_release);
}

}  // namespace QVS
