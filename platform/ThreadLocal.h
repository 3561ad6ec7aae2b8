#pragma once

#include <cstdint>

namespace QVPlatform {

using TlsIndex = uint32_t;
constexpr TlsIndex TlsOutOfIndexes = 0xFFFFFFFFu;

// Per-thread pointer slots; a new slot reads null on every thread. When a
// thread ends (not at process exit) onThreadExit, if given, receives its
// non-null value.
TlsIndex tlsAlloc(void (*onThreadExit)(void*) = nullptr);
bool tlsFree(TlsIndex index);
void* tlsGetValue(TlsIndex index);
bool tlsSetValue(TlsIndex index, void* value);

}  // namespace QVPlatform
