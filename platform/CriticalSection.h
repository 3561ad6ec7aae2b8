#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace QVPlatform {

// A re-entrant lock owned by one thread at a time: the owner may enter it any
// number of times and must leave it as often. A thread that does not own it
// cannot leave it: leave() then changes nothing and returns false, so a stray
// release never frees another thread's hold.
class CriticalSection {
public:
    // spinCount: attempts to take the lock without blocking before sleeping.
    explicit CriticalSection(uint32_t spinCount = 0);
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    bool tryEnter();
    bool leave();

    bool isHeldByCurrentThread() const;
    uint32_t getSpinCount() const { return spinCount; }

private:
    std::mutex mutex;
    std::atomic<uint32_t> ownerId{0};
    uint32_t recursion = 0;  // written only by the owner
    uint32_t spinCount;
};

}  // namespace QVPlatform
