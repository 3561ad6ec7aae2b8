#include "psio/QVPS_StringOutputStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "psutil/QVPSException.h"

namespace {

[[noreturn]] void CannotGrow() {
    throw QVPSException(4, u"QVPS_StringOutputStream::Write", u"can not increment buffer");
}

}  // namespace

QVPS_StringOutputStream::QVPS_StringOutputStream(uint32_t initialCapacity, uint32_t growStep)
    // Zeroed: a seek past the written bytes must never expose old heap data.
    : bytes(static_cast<uint8_t*>(std::calloc(initialCapacity == 0 ? 1 : initialCapacity, 1))),
      capacity(initialCapacity), growStep(growStep) {
    if (bytes == nullptr) throw std::bad_alloc();
}

QVPS_StringOutputStream::~QVPS_StringOutputStream() {
    if (ownsBytes) std::free(bytes);
}

void QVPS_StringOutputStream::Grow(uint32_t extra) {
    if (extra == 0) CannotGrow();
    uint64_t newCapacity = uint64_t(capacity) + extra;
    // Lengths are 32-bit: a buffer past 4 GiB cannot be addressed.
    if (newCapacity > 0xFFFFFFFFu) CannotGrow();
    // Growth is by a fixed step; realloc lets large buffers grow in place
    // instead of copying the whole document at every step. On failure the
    // old buffer stays.
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(bytes, newCapacity == 0 ? 1 : newCapacity));
    if (grown == nullptr) throw std::bad_alloc();
    // A seek past the end leaves a gap; it reads as zeros, never as old heap.
    std::memset(grown + capacity, 0, newCapacity - capacity);
    bytes = grown;
    capacity = static_cast<uint32_t>(newCapacity);
}

void QVPS_StringOutputStream::PutByte(uint8_t b) {
    if (used >= capacity) {
        if (growStep == 0 || used == 0xFFFFFFFFu) CannotGrow();
        uint32_t shortfall = used + 1 - capacity;
        Grow(shortfall > growStep ? shortfall : growStep);
    }
    bytes[used++] = b;
}

uint32_t QVPS_StringOutputStream::Write(const void* source, uint32_t n) {
    if (n == 0) return 0;
    uint64_t end = uint64_t(used) + n;
    if (end > 0xFFFFFFFFu) CannotGrow();
    if (end > capacity) {
        uint32_t shortfall = static_cast<uint32_t>(end - capacity);
        Grow(shortfall > growStep ? shortfall : growStep);
    }
    std::memcpy(bytes + used, source, n);
    used += n;
    return n;
}

void QVPS_StringOutputStream::Flush() {}

bool QVPS_StringOutputStream::CanSeek() { return true; }

void QVPS_StringOutputStream::SeekBegin(uint32_t p) { used = p; }

void QVPS_StringOutputStream::SeekCur(int32_t d) {
    int64_t p = int64_t(used) + d;
    used = p < 0 ? 0 : p > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(p);
}

void QVPS_StringOutputStream::SeekEnd(int32_t d) {
    int64_t p = int64_t(capacity) + d;
    used = p < 0 ? 0 : p > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(p);
}

uint32_t QVPS_StringOutputStream::CurPos() { return used; }

uint32_t QVPS_StringOutputStream::BufferSize() { return 0; }

std::string QVPS_StringOutputStream::Str() const {
    // After a seek beyond the end only the bytes inside the buffer exist.
    return std::string(reinterpret_cast<const char*>(bytes), used < capacity ? used : capacity);
}
