#include "psio/QVPS_StringOutputStream.h"

#include <cstring>

#include "psutil/QVPSException.h"

namespace {

[[noreturn]] void CannotGrow() {
    throw QVPSException(4, u"QVPS_StringOutputStream::Write", u"can not increment buffer");
}

}  // namespace

QVPS_StringOutputStream::QVPS_StringOutputStream(uint32_t initialCapacity, uint32_t growStep)
    // Zeroed: a seek past the written bytes must never expose old heap data.
    : bytes(new uint8_t[initialCapacity == 0 ? 1 : initialCapacity]()), capacity(initialCapacity),
      growStep(growStep) {}

QVPS_StringOutputStream::~QVPS_StringOutputStream() {
    if (ownsBytes) delete[] bytes;
}

void QVPS_StringOutputStream::Grow(uint32_t extra) {
    if (extra == 0) CannotGrow();
    uint64_t newCapacity = uint64_t(capacity) + extra;
    // Lengths are 32-bit: a buffer past 4 GiB cannot be addressed.
    if (newCapacity > 0xFFFFFFFFu) CannotGrow();
    uint8_t* grown = new uint8_t[newCapacity];
    std::memcpy(grown, bytes, capacity);
    // A seek past the end leaves a gap; it reads as zeros, never as old heap.
    std::memset(grown + capacity, 0, newCapacity - capacity);
    delete[] bytes;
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
