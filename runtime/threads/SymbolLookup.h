#pragma once

#include <cstddef>
#include <cstdint>

namespace QVS {

// Makes the process's symbol state, which reads the symbol tables and debug
// information of the loaded objects at its first lookup. Runs once; later
// calls do nothing. Not for signal handlers.
void initializeSymbolLookup();

// Stack a lookup needs, the first one's reading of every object included.
inline constexpr size_t symbolLookupStackBytes = 32 * 1024;

// Writes the code address's description into out (at most capacity bytes,
// no terminator) and returns its length: the enclosing function's name,
// demangled and cut to 255 characters, then " @ <line> '<file>'" when debug
// information has a source line; whichever part is missing is left out.
// returnAddress: the address follows a call, so the call itself is looked up.
// Async-signal-safe after initializeSymbolLookup; before it, finds nothing,
// and so it does on an alternate signal stack with less than
// symbolLookupStackBytes left.
size_t describeCodeAddress(uintptr_t address, bool returnAddress, char* out, size_t capacity);

}  // namespace QVS
