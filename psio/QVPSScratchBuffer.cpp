/*
 * Manages one heap array: Reserve replaces it only when it is too small, Free and Adopt drop it,
 * and Allocate and Release pair nothrow operator new with operator delete.
 */
#include "psio/QVPSScratchBuffer.h"

#include <new>

QVPSScratchBuffer::QVPSScratchBuffer(uint32_t n) { Reserve(n); }

QVPSScratchBuffer::~QVPSScratchBuffer() { Release(data); }

bool QVPSScratchBuffer::Reserve(uint32_t n) {
    used = 0;
    if (capacity >= n) return data != nullptr;
    Release(data);
    data = Allocate(n);
    capacity = data != nullptr ? n : 0;
    return data != nullptr;
}

void QVPSScratchBuffer::Free() {
    Release(data);
    data = nullptr;
    used = 0;
    capacity = 0;
}

void QVPSScratchBuffer::Adopt(uint8_t* array, uint32_t newUsed, uint32_t newCapacity) {
    Release(data);
    data = array;
    used = newUsed;
    capacity = newCapacity;
}

uint8_t* QVPSScratchBuffer::Allocate(uint64_t n) {
    // A zero request still asks for one byte, so a null result always means memory was refused.
    return static_cast<uint8_t*>(::operator new(n == 0 ? 1 : n, std::nothrow));
}

void QVPSScratchBuffer::Release(uint8_t* array) { ::operator delete(array); }
