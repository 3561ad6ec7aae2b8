#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace QVPlatform {

// Results of a wait, with the values callers compare against.
enum WaitResult : uint32_t {
    WaitObject0 = 0,
    WaitIoCompletion = 0xC0,
    WaitTimeout = 0x102,
    WaitFailed = 0xFFFFFFFFu,
};

constexpr uint32_t Infinite = 0xFFFFFFFFu;

// A kernel object reached through handles. Objects live in this process only:
// a name is kept as a label and never makes the object reachable from
// another process. Every handle (the first and each duplicate) is closed once;
// the last close deletes the object.
class KernelObject {
public:
    explicit KernelObject(std::string name);
    virtual ~KernelObject();
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    const std::string& getName() const { return name; }

    // Blocks until the object is signalled (and consumes the signal where the
    // object kind does) or the time runs out.
    virtual WaitResult wait(uint32_t timeoutMs);

private:
    friend bool closeHandle(KernelObject*);
    friend KernelObject* duplicateHandle(KernelObject*);
    std::string name;
    std::atomic<int32_t> handles{1};
};

using Handle = KernelObject*;

// The "no object" value of handle fields (distinct from null, which is what a
// failed creation returns).
inline Handle invalidHandle() { return reinterpret_cast<Handle>(~uintptr_t(0)); }

// Stands for "the calling thread" wherever a thread handle is taken; it is
// never closed.
inline Handle currentThreadPseudoHandle() { return reinterpret_cast<Handle>(~uintptr_t(1)); }

bool isPseudoHandle(Handle h);

// The object behind h when it is a real handle to a T, else null.
template <class T>
T* objectOf(Handle h)
{
    if (h == nullptr || h == invalidHandle() || isPseudoHandle(h))
        return nullptr;
    return dynamic_cast<T*>(h);
}

// False for null, the invalid value and pseudo handles.
bool closeHandle(Handle h);

// A further handle to the same object; the pseudo handle of the calling thread
// becomes a real handle of it. Null for null or the invalid value.
Handle duplicateHandle(Handle h);

WaitResult waitForSingleObject(Handle h, uint32_t timeoutMs, bool alertable = false);

// The label the object was created with; empty for unnamed objects.
std::string getObjectName(Handle h);

}  // namespace QVPlatform
