/*
 * Keeps a process-wide registry of live caches: each CacheImpl adds itself on construction and
 * removes itself on destruction under one mutex, and liveCaches copies the list under that mutex.
 * purge and compact do nothing and report 0.
 */
#include "util/CacheImpl.h"

#include <algorithm>

#include "threads/Guard.h"
#include "threads/Mutex.h"

namespace QVS {

namespace {

// The live caches in order of construction; made on first use, never freed.
struct CacheList {
    Mutex lock{0};
    std::vector<CacheImpl*> caches;
};

CacheList& cacheList()
{
    // Allocated on first call and never deleted, so caches destroyed during static teardown still
    // find the list.
    static CacheList* list = new CacheList();
    return *list;
}

}  // namespace

CacheImpl::CacheImpl(const CacheDescriptor& descriptor) : descriptor(descriptor)
{
    CacheList& list = cacheList();
    Guard guard(list.lock);
    list.caches.push_back(this);
}

CacheImpl::~CacheImpl()
{
    CacheList& list = cacheList();
    Guard guard(list.lock);
    auto found = std::find(list.caches.begin(), list.caches.end(), this);
    if (found != list.caches.end())
        list.caches.erase(found);
}

int32_t CacheImpl::purge()
{
    return 0;
}

int32_t CacheImpl::compact()
{
    return 0;
}

std::vector<CacheImpl*> CacheImpl::liveCaches()
{
    CacheList& list = cacheList();
    Guard guard(list.lock);
    return list.caches;
}

}  // namespace QVS
