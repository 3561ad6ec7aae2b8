/*
 * Collects writes in a fixed array and hands it to WriteBlock_ before it would fill; a write of at
 * least the array's size goes straight to WriteBlock_ after any pending bytes.
 */
#include "psio/QVPS_BufferedOutputStream.h"

#include <cstring>

QVPS_BufferedOutputStream::QVPS_BufferedOutputStream(uint32_t size)
    : buffer(new uint8_t[size == 0 ? 1 : size]), size(size == 0 ? 1 : size) {}

QVPS_BufferedOutputStream::~QVPS_BufferedOutputStream() { delete[] buffer; }

void QVPS_BufferedOutputStream::PutByte(uint8_t b) {
    if (used + 1 >= size && used > 0) {
        uint32_t n = used;
        used = 0;
        WriteBlock_(buffer, n);
    }
    buffer[used++] = b;
}

uint32_t QVPS_BufferedOutputStream::Write(const void* bytes, uint32_t n) {
    // Passing bytes on once used + n reaches size keeps the buffer from ever being full; e.g. size
    // 8, used 5, n 3 sends the 5 bytes first, then copies the 3.
    if (uint64_t(used) + n >= size && used > 0) {
        uint32_t pending = used;
        used = 0;
        WriteBlock_(buffer, pending);
    }
    if (n < size) {
        std::memcpy(buffer + used, bytes, n);
        used += n;
    } else {
        WriteBlock_(static_cast<const uint8_t*>(bytes), n);
    }
    return n;
}

void QVPS_BufferedOutputStream::Flush() {
    if (used > 0) {
        uint32_t n = used;
        used = 0;
        WriteBlock_(buffer, n);
    }
}

uint32_t QVPS_BufferedOutputStream::BufferSize() { return size; }
