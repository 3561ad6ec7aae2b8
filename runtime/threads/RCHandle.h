#pragma once

#include <utility>

namespace QVS {

// A counted reference to an RCObject (any class with addReference and
// removeReference). Copies add a reference, moves take none, and the handle
// that drops the count to 0 deletes the object.
template <class T>
class RCHandle {
public:
    RCHandle() = default;
    explicit RCHandle(T* object) : object(object)
    {
        if (object != nullptr)
            object->addReference();
    }
    RCHandle(const RCHandle& other) : RCHandle(other.object) {}
    RCHandle(RCHandle&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    RCHandle& operator=(RCHandle other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }
    ~RCHandle() { reset(); }

    void reset()
    {
        T* old = std::exchange(object, nullptr);
        if (old != nullptr && old->removeReference() == 0)
            delete old;
    }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    friend bool operator==(const RCHandle& a, const RCHandle& b) { return a.object == b.object; }
    friend bool operator!=(const RCHandle& a, const RCHandle& b) { return a.object != b.object; }

private:
    T* object = nullptr;
};

}  // namespace QVS
