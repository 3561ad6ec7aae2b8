/*
 * Passes the spin count through to the wrapped critical section.
 */
#include "threads/Mutex.h"

namespace QVS {

Mutex::Mutex(uint32_t spinCount) : section(spinCount) {}

Mutex::~Mutex() = default;

}  // namespace QVS
