#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/Handle.h"

namespace QVPlatform {

// Waits on cv until ready() holds or timeoutMs passes (Infinite: no limit).
template <class Ready>
WaitResult waitUntilReady(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          uint32_t timeoutMs, Ready ready)
{
    if (timeoutMs == Infinite) {
        cv.wait(lock, ready);
        return WaitObject0;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready) ? WaitObject0
                                                                          : WaitTimeout;
}

}  // namespace QVPlatform
