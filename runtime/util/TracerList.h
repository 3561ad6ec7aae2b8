#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "util/CacheImpl.h"

namespace QVS {

class Mutex;
class Tracer;

// The sorted name -> tracer table behind getTracer. Lookups take no lock.
class TracerList : public CacheImpl {
public:
    static constexpr int32_t SIZE = 256;

    struct Entry {
        std::string name;
        Tracer* tracer = nullptr;  // not owned
    };

    explicit TracerList(const CacheDescriptor& descriptor);
    ~TracerList() override;

    // The process-wide table, created on first use.
    static TracerList* instance();

    Tracer* lookup(const char* name);
    // {used, 256, hits, misses, -1, -1}
    CacheStatistics getStatistics() override;

    // Host registration: inserts or replaces, keeping the entries sorted.
    // False when the table is full.
    bool add(const std::string& name, Tracer* tracer);
    // Drops every entry that points at `tracer`.
    void remove(Tracer* tracer);

private:
    std::atomic<int32_t> hits{0};
    std::atomic<int32_t> misses{0};
    Entry table[SIZE];
    std::atomic<int32_t> used{0};
    int32_t size = SIZE;
    std::unique_ptr<Mutex> lock;  // guards host registration only
};

}  // namespace QVS
