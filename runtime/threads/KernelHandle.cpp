#include "threads/KernelHandle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "platform/ThreadId.h"
#include "threads/Guard.h"

namespace QVS {

namespace {

// The given-back numbers wait in a ring, oldest at `oldest`, that always has
// room for every number handed out so far: a number comes back as its handle
// closes, in destructors and as a thread ends, where no failure can be
// reported, so giving one back never allocates. The ring grows only while it
// is empty, when a new number is to be handed out, so it stays within twice
// the most numbers ever in use at once.
struct NumberPool {
    QVPlatform::CriticalSection lock{0};
    uint32_t counter = 1;
    std::vector<uint32_t> ring;
    size_t oldest = 0;
    size_t givenBack = 0;
};

NumberPool& numberPool()
{
    static NumberPool* pool = new NumberPool;  // lives to process end
    return *pool;
}

}  // namespace

uint32_t nextKernelObjectNumber()
{
    NumberPool& pool = numberPool();
    Guard hold(pool.lock);
    if (pool.givenBack != 0) {
        const uint32_t n = pool.ring[pool.oldest];
        pool.oldest = (pool.oldest + 1) % pool.ring.size();
        --pool.givenBack;
        return n;
    }
    if (pool.ring.size() < pool.counter) {
        // Throws before anything changed.
        pool.ring.resize(std::max<size_t>(16, 2 * pool.ring.size()));
        pool.oldest = 0;
    }
    return pool.counter++;
}

void releaseKernelObjectNumber(uint32_t number)
{
    NumberPool& pool = numberPool();
    Guard hold(pool.lock);
    // Only numbers the pool handed out come back, so there is room.
    if (pool.givenBack < pool.ring.size()) {
        pool.ring[(pool.oldest + pool.givenBack) % pool.ring.size()] = number;
        ++pool.givenBack;
    }
}

std::string formatKernelObjectName(uint32_t processId, uint32_t threadId, uint32_t number,
                                   const char* siteText)
{
    const char* site = "unknown";
    if (siteText != nullptr) {
        const char* slash = std::strrchr(siteText, '\\');
        site = slash != nullptr ? slash + 1 : siteText;
    }
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%d-%d-%d-%s", static_cast<int>(processId),
                  static_cast<int>(threadId), static_cast<int>(number), site);
    return buffer;
}

std::string kernelObjectName(uint32_t number, const char* siteText)
{
    return formatKernelObjectName(QVPlatform::currentProcessId(), QVPlatform::currentThreadId(),
                                  number, siteText);
}

KernelHandle::KernelHandle() : handle(QVPlatform::invalidHandle()) {}

KernelHandle::~KernelHandle() { release(); }

void KernelHandle::createEvent(const char* siteText)
{
    release();
    if (siteText != nullptr) {
        number = nextKernelObjectNumber();
        handle = QVPlatform::createEvent(true, false, kernelObjectName(number, siteText));
    } else {
        handle = QVPlatform::createEvent(true, false);
    }
}

void KernelHandle::createSemaphore(const char* siteText, int32_t initialCount, int32_t maximumCount)
{
    release();
    number = nextKernelObjectNumber();
    handle = QVPlatform::createSemaphore(initialCount, maximumCount, kernelObjectName(number, siteText));
}

void KernelHandle::release()
{
    if (handle != QVPlatform::invalidHandle())
        QVPlatform::closeHandle(handle);
    handle = QVPlatform::invalidHandle();
    if (number != 0)
        releaseKernelObjectNumber(number);
    number = 0;
}

}  // namespace QVS
