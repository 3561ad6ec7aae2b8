#pragma once

#include "psutil/QVPSAtomMgr.h"

// Holder of the one process-wide atom manager, made on first use and never
// freed.
class QVPSKeyMgr {
public:
    static QVPSAtomMgr& Instance();
    static void Create();
};
