#pragma once

#include <atomic>
#include <cstdint>

namespace QVS {

class TransService;

// Starts the runtime: thread layer, clean-up lock, transcoder service with
// its encodings, process code-page transcoder. Only the first successful call
// does work; a failed start-up throws and is attempted again by the next call.
void initialize();

// The process-wide transcoder service; starts the runtime when needed.
TransService* getTransService();

// One static entry per lazily created singleton. `callback` destroys the
// singleton and clears its process-wide pointer.
struct CleanupEntry {
    void (*callback)() = nullptr;
    CleanupEntry* next = nullptr;  // towards older entries
    CleanupEntry* prev = nullptr;  // towards newer entries
    bool linked = false;
};

// Sets the callback and pushes the entry at the head of the clean-up list
// under the clean-up lock; an entry already linked is left where it is.
void registerCleanup(CleanupEntry& entry, void (*callback)());

// The clean-up list's newest entry (nothing in the module runs the list).
CleanupEntry* cleanupListHead();

// Creation pattern of the runtime's singletons: returns the published object;
// otherwise builds one with `make`, publishes it with a compare-exchange from
// null, and the winner registers `entry`/`cleanup`; a loser deletes its own.
template <class T, class Make>
T* createSingleton(std::atomic<T*>& slot, CleanupEntry& entry, void (*cleanup)(), Make make)
{
    T* current = slot.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    T* made = make();
    T* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        registerCleanup(entry, cleanup);
        return made;
    }
    delete made;
    return expected;
}

}  // namespace QVS
