/*
 * Implements the block protocol's shared readers. A QVPS_InputBlock borrows one window through
 * Attach and returns it through Release with the count used, while Read, CopyTo and CopyAll loop
 * over windows until done or a window of length 0 marks the end. Base seeking always throws, so
 * Skip and Rewind work only where a derived stream overrides it.
 */
#include "psio/QVPS_InputStream.h"

#include <cstring>

#include "psio/QVPS_OutputStream.h"
#include "psio/QVPS_SubInputFilter2.h"
#include "psutil/QVPSException.h"

// The stream is stored even when not attaching, so the destructor can always Detach.
QVPS_InputBlock::QVPS_InputBlock(QVPS_InputStream& stream, bool attach) : stream(&stream) {
    if (attach) stream.Attach(*this);
}

QVPS_InputBlock::~QVPS_InputBlock() {
    try {
        stream->Detach(*this);
    } catch (...) {
        // Giving a window back cannot fail in any stream here; a destructor
        // must not throw in any case.
    }
}

void QVPS_InputBlock::Advance(uint32_t consumed, bool reattach) {
    stream->Release(*this, consumed);
    if (reattach) stream->Attach(*this);
}

void QVPS_InputBlock::MatchHeader(const std::string& magic, bool& matched, bool& versionIs2) {
    matched = false;
    versionIs2 = false;
    uint32_t m = static_cast<uint32_t>(magic.size());
    // The window must hold more bytes than magic so data[m] can be read; a null or short window
    // leaves both flags false and consumes nothing.
    if (data == nullptr || length <= m || std::memcmp(data, magic.data(), m) != 0) return;
    matched = true;
    versionIs2 = data[m] == 2;
    uint32_t skip = m + 2;
    // With a 4-byte magic and a 5-byte window, skip is 6 and is cut to 5, so only bytes present
    // are consumed.
    if (skip > length) skip = length;
    Advance(skip, true);
}

QVPS_InputStream::QVPS_InputStream(const std::u16string& name) : name(name) {}

QVPS_InputStream::~QVPS_InputStream() = default;

uint32_t QVPS_InputStream::Read(void* destination, uint32_t n) {
    QVPS_InputBlock block(*this, true);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t copied = 0;
    while (copied < n && block.length != 0) {
        uint32_t c = n - copied < block.length ? n - copied : block.length;
        std::memcpy(out + copied, block.data, c);
        copied += c;
        // Once n bytes are copied the next window is not borrowed, so a full read pulls no more
        // than it returns.
        block.Advance(c, copied < n);
    }
    return copied;
}

uint32_t QVPS_InputStream::CopyAll(QVPS_OutputStream& output) {
    QVPS_InputBlock block(*this, true);
    uint32_t total = 0;
    while (block.length != 0) {
        // total sums what Write reports, not what the stream gave.
        total += output.Write(block.data, block.length);
        block.Advance(block.length, true);
    }
    return total;
}

uint32_t QVPS_InputStream::CopyTo(QVPS_OutputStream& output, uint32_t n) {
    QVPS_InputBlock block(*this, true);
    uint32_t passed = 0;
    while (block.length != 0 && passed < n) {
        uint32_t c = n - passed < block.length ? n - passed : block.length;
        // Write's count is ignored here: passed counts bytes handed over.
        output.Write(block.data, c);
        passed += c;
        block.Advance(c, true);
    }
    return passed;
}

bool QVPS_InputStream::CanSeek() { return false; }

void QVPS_InputStream::SeekBegin(uint32_t) {
    throw QVPSException(0, u"QVPS_InputStream::SeekBegin", u"seek unsupported");
}

void QVPS_InputStream::SeekCur(int32_t) {
    throw QVPSException(0, u"QVPS_InputStream::SeekCur", u"seek unsupported");
}

void QVPS_InputStream::SeekEnd(int32_t) {
    throw QVPSException(0, u"QVPS_InputStream::SeekEnd", u"seek unsupported");
}

uint32_t QVPS_InputStream::CurPos() {
    throw QVPSException(0, u"QVPS_InputStream::CurPos", u"seek unsupported");
}

void QVPS_InputStream::Rewind() { SeekBegin(0); }

void QVPS_InputStream::SeekToEnd() { SeekEnd(0); }

// For n of 0x80000000, SeekCur(0x7FFFFFFF) is followed by SeekCur(1).
void QVPS_InputStream::Skip(uint32_t n) {
    // Offsets are signed; a skip beyond their range goes in two steps.
    while (n > 0x7FFFFFFFu) {
        SeekCur(0x7FFFFFFF);
        n -= 0x7FFFFFFFu;
    }
    SeekCur(static_cast<int32_t>(n));
}

QVPS_InputStream* QVPS_InputStream::SubStream(uint32_t offset, uint32_t length) {
    QVPS_InputStream* clone = Clone();
    try {
        // If the filter's constructor throws, the clone is deleted and the exception rethrown.
        return new QVPS_SubInputFilter2(clone, offset, length, true);
    } catch (...) {
        delete clone;
        throw;
    }
}

// A release of 0 bytes returns the window unused.
void QVPS_InputStream::Detach(QVPS_InputBlock& block) { Release(block, 0); }
