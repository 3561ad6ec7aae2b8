#include "util/Initialize.h"

#include <climits>
#include <memory>

#include "threads/Guard.h"
#include "threads/Mutex.h"
#include "threads/Thread.h"
#include "transcoders/LCPTranscoder.h"
#include "transcoders/Win32TransService.h"
#include "util/StringUtils.h"

namespace QVS {

namespace {

std::atomic<int32_t> startCount{0};
std::atomic<TransService*> processService{nullptr};
CleanupEntry* cleanupHead = nullptr;

// Exists from the first use on, before any step of the start-up can fail,
// and is never deleted: clean-up registrations may come at any time.
Mutex& cleanupLock()
{
    static Mutex* lock = new Mutex(0);
    return *lock;
}

void (*startupFaultHook)() = nullptr;

void probe()
{
    if (startupFaultHook != nullptr)
        startupFaultHook();
}

}  // namespace

// Test seam: called between the steps of a first start-up; may throw.
void setStartupFaultHook(void (*hook)())
{
    startupFaultHook = hook;
}

void initialize()
{
    Guard guard(cleanupLock());
    const int32_t count = startCount.load(std::memory_order_relaxed);
    if (count == INT32_MAX)
        return;
    startCount.store(count + 1, std::memory_order_relaxed);
    if (count + 1 > 1)
        return;
    try {
        initializeThreads();
        probe();
        std::unique_ptr<TransService> service(getWin32TransService());
        probe();
        registerEncodings(service.get());
        probe();
        std::unique_ptr<LCPTranscoder> lcp(service->makeNewLCPTranscoder());
        processService.store(service.release(), std::memory_order_release);
        setLCPTranscoder(lcp.release());
    } catch (...) {
        // Nothing half-built stays behind: the next call starts again and
        // reports the failure again if it persists.
        startCount.store(0, std::memory_order_relaxed);
        throw;
    }
}

TransService* getTransService()
{
    TransService* service = processService.load(std::memory_order_acquire);
    if (service == nullptr) {
        initialize();
        service = processService.load(std::memory_order_acquire);
    }
    return service;
}

void registerCleanup(CleanupEntry& entry, void (*callback)())
{
    entry.callback = callback;
    Guard guard(cleanupLock());
    if (entry.linked)
        return;
    entry.next = cleanupHead;
    entry.prev = nullptr;
    if (cleanupHead != nullptr)
        cleanupHead->prev = &entry;
    cleanupHead = &entry;
    entry.linked = true;
}

CleanupEntry* cleanupListHead()
{
    Guard guard(cleanupLock());
    return cleanupHead;
}

}  // namespace QVS
