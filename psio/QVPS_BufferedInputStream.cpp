/*
 * Lends the reader windows of an owned buffer: Attach refills it through FillBuffer once every
 * byte read so far has been consumed, and Release moves readPos past the bytes taken; the decode
 * filter base adds a source stream that it may own.
 */
#include "psio/QVPS_BufferedInputStream.h"

#include <new>

#include "psutil/QVPSException.h"

QVPS_BufferedInputStream::QVPS_BufferedInputStream(uint32_t bufferSize) : bufferSize(bufferSize) {}

QVPS_BufferedInputStream::QVPS_BufferedInputStream(const QVPS_BufferedInputStream& other)
    : QVPS_InputStream(other.name), bufferSize(other.bufferSize) {}

bool QVPS_BufferedInputStream::CanSeek() { return false; }

void QVPS_BufferedInputStream::Reset() {
    buffer.used = 0;
    readPos = 0;
}

void QVPS_BufferedInputStream::Attach(QVPS_InputBlock& block) {
    if (buffer.capacity == 0) {
        // A refused buffer would make every refill deliver nothing.
        if (!buffer.Reserve(bufferSize == 0 ? 1 : bufferSize)) throw std::bad_alloc();
    }
    // A refill that returns true but adds no bytes is tried again; on false the block is left
    // untouched and nothing is attached.
    uint32_t available = buffer.used - readPos;
    while (available == 0) {
        buffer.used = 0;
        readPos = 0;
        if (!FillBuffer()) return;
        available = buffer.used;
    }
    if (attached != nullptr) {
        throw QVPSException(0, u"QVPS_BufferedInputStream::Attach", u"input stream busy");
    }
    block.data = buffer.data + readPos;
    block.length = available;
    attached = &block;
}

void QVPS_BufferedInputStream::Release(QVPS_InputBlock& block, uint32_t consumed) {
    if (consumed > block.length) consumed = block.length;
    block.data = nullptr;
    block.length = 0;
    // A release that consumed bytes always clears the attachment; a zero-byte release clears it
    // only when it names the attached block.
    if (consumed > 0) {
        readPos += consumed;
        attached = nullptr;
    } else if (attached == &block) {
        attached = nullptr;
    }
}

QVPS_DecodeFilter::QVPS_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize)
    : QVPS_BufferedInputStream(bufferSize), source(source), ownsSource(ownsSource) {}

QVPS_DecodeFilter::QVPS_DecodeFilter(const QVPS_DecodeFilter& other)
    : QVPS_BufferedInputStream(other), source(other.source->Clone()), ownsSource(true) {}

QVPS_DecodeFilter::~QVPS_DecodeFilter() {
    if (ownsSource) delete source;
}

uint32_t QVPS_DecodeFilter::Size(bool& known) {
    known = false;
    return 0;
}
