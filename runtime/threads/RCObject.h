#pragma once

#include <atomic>
#include <cstdint>

namespace QVS {

// Base of the objects shared through RCHandle. The count starts at 0 and is
// changed only atomically; the holder that brings it back to 0 deletes the
// object.
class RCObject {
public:
    RCObject();
    virtual ~RCObject();
    RCObject(const RCObject&) = delete;
    RCObject& operator=(const RCObject&) = delete;

    // Each returns the new count.
    virtual int32_t addReference();
    virtual int32_t removeReference();

    int32_t getRefCount() const { return refCount.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> refCount{0};
};

}  // namespace QVS
