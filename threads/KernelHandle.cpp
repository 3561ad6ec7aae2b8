/*
 * Hands out process-wide numbers for named kernel objects and builds their names, and wraps one
 * event or semaphore handle. Numbers come from a locked pool that reuses released numbers before
 * growing its counter. A name joins the process id, thread id, number and the site text after its
 * last backslash. KernelHandle keeps its handle and number together: each create call first
 * releases whatever it held, and release closes the handle and returns a nonzero number to the
 * pool.
 */
#include "threads/KernelHandle.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/CriticalSection.h"
#include "platform/Event.h"
#include "platform/Semaphore.h"
#include "platform/ThreadId.h"

namespace QVS {

namespace {

struct NumberPool {
    QVPlatform::CriticalSection lock{0};
    uint32_t counter = 1;
    std::deque<uint32_t> givenBack;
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
    pool.lock.enter();
    uint32_t n;
    // Released numbers are reused oldest first, so the counter only grows when none are waiting.
    if (!pool.givenBack.empty()) {
        n = pool.givenBack.front();
        pool.givenBack.pop_front();
    } else {
        // The counter starts at 1, so 0 is never handed out and release can treat 0 as holding no
        // number.
        n = pool.counter++;
    }
    pool.lock.leave();
    return n;
}

void releaseKernelObjectNumber(uint32_t number)
{
    NumberPool& pool = numberPool();
    pool.lock.enter();
    pool.givenBack.push_back(number);
    pool.lock.leave();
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
    // For example, process 12, thread 7, number 3 and site "src\a.cpp" give "12-7-3-a.cpp"; a
    // longer result is cut to fit the 512-byte buffer.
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
        // An unnamed event takes no number, leaving number at 0 so release returns nothing.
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
