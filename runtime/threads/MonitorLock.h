#pragma once

#include <cstdint>
#include <vector>

#include "platform/Handle.h"
#include "threads/Monitor.h"

namespace QVS {

// An exclusive, re-entrant lock kept as a queue of holder records in arrival
// order. The first record holds the lock (mode 0); records behind it wait
// (mode 1) until those before them are gone.
class MonitorLock : public Monitor {
public:
    struct Holder {
        uint32_t threadId;
        QVPlatform::Handle threadHandle;
        int32_t mode;
        int32_t count;
    };

    enum : int32_t { ModeHolding = 0, ModeWaiting = 1 };

    explicit MonitorLock(const char* siteText = nullptr);
    ~MonitorLock() override;

    void acquire();
    // Throws QVS::IllegalStateException("lock not held") when the caller has
    // no record or its record stands behind a waiting one; nothing changes
    // then.
    void release();

    std::vector<Holder> getHolders();

protected:
    // For tests and subclasses that queue records themselves.
    std::vector<Holder> holders;
};

}  // namespace QVS
