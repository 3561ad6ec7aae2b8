/*
 * Counts atomically. Increments are relaxed; decrements are acquire-release, so the holder
 * reaching 0 sees earlier writes.
 */
#include "threads/RCObject.h"

namespace QVS {

RCObject::RCObject() = default;

RCObject::~RCObject() = default;

int32_t RCObject::addReference() { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t RCObject::removeReference() { return refCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }

}  // namespace QVS
