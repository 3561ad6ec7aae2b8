/*
 * Serves a byte buffer, either borrowed or a private copy, as a seekable input stream. Reading
 * goes through Attach, which lends a block from the current position to the end, and Release,
 * which moves the position by the bytes taken and frees the stream for the next Attach. Seeks are
 * pinned to the buffer's ends. Clone and SubStream make streams that share the bytes without
 * owning them.
 */
#include "psio/QVPS_StringInputStream.h"

#include <cstring>
#include <new>

#include "psutil/QVPSException.h"

namespace {

// Positions outside the bytes are pinned to the nearest end, so a window
// never reaches outside the buffer.
uint32_t Clamp(int64_t p, uint32_t length) {
    // For example, with length 10: -5 gives 0, 12 gives 10 and 7 stays 7.
    if (p < 0) return 0;
    if (p > length) return length;
    return static_cast<uint32_t>(p);
}

}  // namespace

QVPS_StringInputStream::QVPS_StringInputStream(const void* data, uint32_t length, bool copy)
    : data(static_cast<const uint8_t*>(data)), length(length), ownsData(copy) {
    // A null pointer is read as an empty buffer, so the copy below never reads through it.
    if (data == nullptr) this->length = 0;
    if (copy) {
        // Allocates at least one byte, so an empty copy still holds an owned block for the
        // destructor to free.
        uint8_t* own = new uint8_t[this->length == 0 ? 1 : this->length];
        if (this->length != 0) std::memcpy(own, data, this->length);
        this->data = own;
    }
}

QVPS_StringInputStream::~QVPS_StringInputStream() {
    if (ownsData) delete[] data;
}

bool QVPS_StringInputStream::CanSeek() { return true; }

void QVPS_StringInputStream::SeekBegin(uint32_t p) { position = Clamp(p, length); }

void QVPS_StringInputStream::SeekCur(int32_t d) { position = Clamp(int64_t(position) + d, length); }

void QVPS_StringInputStream::SeekEnd(int32_t d) { position = Clamp(int64_t(length) + d, length); }

uint32_t QVPS_StringInputStream::CurPos() { return position; }

uint32_t QVPS_StringInputStream::Size(bool& known) {
    known = true;
    return length;
}

// The clone starts at position 0 whatever this stream's position is.
QVPS_InputStream* QVPS_StringInputStream::Clone() { return new QVPS_StringInputStream(data, length, false); }

QVPS_InputStream* QVPS_StringInputStream::SubStream(uint32_t offset, uint32_t subLength) {
    uint32_t start = Clamp(offset, length);
    // For example, length 10, offset 7 and subLength 5 give start 7 and n 3.
    uint32_t n = subLength > length - start ? length - start : subLength;
    return new QVPS_StringInputStream(data + start, n, false);
}

void QVPS_StringInputStream::Reset() {}

void QVPS_StringInputStream::Attach(QVPS_InputBlock& block) {
    // At or past the end the block is left as it is and nothing is marked attached.
    if (position >= length) return;
    if (attached != nullptr) {
        throw QVPSException(0, u"QVPS_StringInputStream::Attach", u"input stream busy");
    }
    block.data = data + position;
    block.length = length - position;
    attached = &block;
}

void QVPS_StringInputStream::Release(QVPS_InputBlock& block, uint32_t consumed) {
    if (consumed > block.length) consumed = block.length;
    block.data = nullptr;
    block.length = 0;
    // Any consumed bytes end the loan whichever block is passed; with none consumed, only the
    // attached block ends it.
    if (consumed > 0) {
        position += consumed;
        attached = nullptr;
    } else if (attached == &block) {
        attached = nullptr;
    }
}
