#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QVS {

// Identifies a cache: its name and where it was created.
struct CacheDescriptor {
    std::string name;
    std::string source;
    int32_t line = 0;
};

// A field the cache does not count holds -1.
struct CacheStatistics {
    int32_t entries = -1;
    int32_t capacity = -1;
    int32_t hits = -1;
    int32_t misses = -1;
    int32_t bytes = -1;
    int32_t reserved = -1;
};

// Base of every runtime cache. Construction and destruction keep the
// process-wide cache list (in order of construction) up to date.
class CacheImpl {
public:
    explicit CacheImpl(const CacheDescriptor& descriptor);
    CacheImpl(const CacheImpl&) = delete;
    CacheImpl& operator=(const CacheImpl&) = delete;
    virtual ~CacheImpl();

    virtual CacheStatistics getStatistics() = 0;
    // Requests to drop unused items / release spare capacity; the answer is the
    // number of items affected. The module's caches keep everything and answer 0.
    virtual int32_t purge();
    virtual int32_t compact();

    const CacheDescriptor& getDescriptor() const { return descriptor; }

    // A snapshot of the live caches, oldest first.
    static std::vector<CacheImpl*> liveCaches();

protected:
    CacheDescriptor descriptor;
};

}  // namespace QVS
