/*
 * Creates the shared atom manager lazily, with room for 1000 atoms; compare-and-swap publishes
 * exactly one.
 */
#include "psutil/QVPSKeyMgr.h"

#include <atomic>

namespace {

std::atomic<QVPSAtomMgr*> manager{nullptr};

}  // namespace

void QVPSKeyMgr::Create() {
    if (manager.load(std::memory_order_acquire) != nullptr) return;
    QVPSAtomMgr* created = new QVPSAtomMgr(QVS::CacheDescriptor{"QVPSKeyMgr", "QVPSKeyMgr", 85}, 1000);
    QVPSAtomMgr* expected = nullptr;
    // A losing creator (two first users at once) drops its own manager.
    if (!manager.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) delete created;
}

QVPSAtomMgr& QVPSKeyMgr::Instance() {
    QVPSAtomMgr* m = manager.load(std::memory_order_acquire);
    if (m == nullptr) {
        Create();
        // Reloads rather than trusting its own call: a racing thread's manager may have won.
        m = manager.load(std::memory_order_acquire);
    }
    return *m;
}
