#pragma once

#include <cstdint>

#include "platform/CriticalSection.h"

namespace QVS {

// A critical section with a spin count; held through a QVS::Guard.
class Mutex {
public:
    explicit Mutex(uint32_t spinCount = 0);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    QVPlatform::CriticalSection& getSection() { return section; }

private:
    QVPlatform::CriticalSection section;
};

}  // namespace QVS
