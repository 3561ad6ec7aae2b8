#pragma once

#include <cstdint>

#include "psio/QVPS_OutputWriter.h"

// Writes UTF-16 text as standard UTF-8: a surrogate pair becomes one
// four-byte sequence, a lone surrogate becomes U+FFFD, 8-bit characters are
// Latin-1. (U+0000 keeps the two-byte form C0 80.) A high surrogate waits for
// the next unit; Flush writes a dangling one as U+FFFD.
//
// Output is gathered in a buffer of its own and reaches the stream in large
// writes. Every operation that passes bytes on lets a failure of the stream
// through to its caller; Flush passes on the rest and flushes the stream, so
// call it before the writer goes and before reading the stream. The
// destructor drains what is left but must swallow a failure.
class QVPS_UTF8OutputWriter : public QVPS_OutputWriter {
public:
    QVPS_UTF8OutputWriter(QVPS_OutputStream* stream, bool ownsStream);
    ~QVPS_UTF8OutputWriter() override;

    void PutUnicodeChar(char16_t unit) override;
    void PutChar(char c) override;
    uint32_t PutUnicodeChars(const char16_t* units, uint32_t n) override;
    uint32_t PutChars(const char* chars, uint32_t n) override;
    void PutByte(uint8_t byte) override;
    uint32_t PutBytes(const void* bytes, uint32_t n) override;
    void Flush() override;
    const char* EncodingName() override;

    // Writes the leading units that are ASCII (1..0x7F) with `plain[unit]`
    // set, as PutUnicodeChars would, stopping before the first other unit;
    // returns how many went out. A caller that escapes text lets the common
    // run through in one pass instead of scanning it and then encoding it.
    uint32_t PutPlainASCII(const char16_t* units, uint32_t n, const bool* plain);

private:
    // Encodes units into out (at least 4 bytes per unit plus 3); returns bytes.
    uint32_t Encode(const char16_t* units, uint32_t n, uint8_t* out);
    uint32_t FlushPending(uint8_t* out);
    // Hands the buffered bytes to the stream.
    void Drain();
    // Room for n more bytes in the buffer (n <= kBufferSize).
    uint8_t* Room(uint32_t n) {
        if (kBufferSize - buffered < n) Drain();
        return buffer + buffered;
    }

    static const uint32_t kBufferSize = 16384;

    char16_t pendingHigh = 0;
    uint32_t buffered = 0;
    uint8_t buffer[kBufferSize];
};
