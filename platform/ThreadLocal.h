#pragma once

#include <cstdint>

namespace QVPlatform {

using TlsIndex = uint32_t;
constexpr TlsIndex TlsOutOfIndexes = 0xFFFFFFFFu;

// Per-thread pointer slots; a new slot reads null on every thread.
TlsIndex tlsAlloc();
bool tlsFree(TlsIndex index);
void* tlsGetValue(TlsIndex index);
bool tlsSetValue(TlsIndex index, void* value);

}  // namespace QVPlatform
