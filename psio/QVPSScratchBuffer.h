#pragma once

#include <cstdint>

// A growable byte buffer reused by buffered streams, filters, the binary
// reader and the writer.
class QVPSScratchBuffer {
public:
    explicit QVPSScratchBuffer(uint32_t n = 0);
    ~QVPSScratchBuffer();
    QVPSScratchBuffer(const QVPSScratchBuffer&) = delete;
    QVPSScratchBuffer& operator=(const QVPSScratchBuffer&) = delete;

    // Empties the buffer (used = 0) and makes room for n bytes; an array
    // large enough already is kept with its contents. False when memory was
    // refused (the buffer is then empty, capacity 0).
    bool Reserve(uint32_t n);
    void Free();

    // Hands over an array from Allocate of the given capacity (owned from now on).
    void Adopt(uint8_t* array, uint32_t used, uint32_t capacity);

    // Memory for Adopt; null when refused.
    static uint8_t* Allocate(uint64_t n);
    static void Release(uint8_t* array);

    uint8_t* data = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
};
