#pragma once

#include <cstdint>
#include <cstring>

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

    // Writes the leading units that XML text and attribute values carry as
    // they are (0x20..0x7F apart from '"', '&', '<' and '>'), as
    // PutUnicodeChars would, stopping before the first other unit; returns
    // how many went out. A caller that escapes text lets the common run
    // through in one pass instead of scanning it and then encoding it.
    uint32_t PutPlainASCII(const char16_t* units, uint32_t n);

    // PutBytes and PutByte for the few bytes of a piece of markup, without a
    // call when they fit the buffer.
    void Append(const void* bytes, uint32_t n) {
        if (pendingHigh == 0 && n <= kBufferSize - buffered) {
            CopyBytes(buffer + buffered, static_cast<const uint8_t*>(bytes), n);
            buffered += n;
        } else {
            QVPS_UTF8OutputWriter::PutBytes(bytes, n);
        }
    }
    void AppendByte(uint8_t byte) {
        if (pendingHigh == 0 && buffered < kBufferSize) {
            buffer[buffered++] = byte;
        } else {
            QVPS_UTF8OutputWriter::PutByte(byte);
        }
    }

    // Room for n raw bytes (n <= kReserveLimit) written straight into the
    // buffer, any surrogate in progress ended as PutBytes would; Commit then
    // takes those up to `end`. Nothing else may write in between.
    static const uint32_t kReserveLimit = 1024;
    uint8_t* Reserve(uint32_t n) {
        if (pendingHigh != 0 || kBufferSize - buffered < n) return MakeRoom(n);
        return buffer + buffered;
    }
    void Commit(const uint8_t* end) { buffered = static_cast<uint32_t>(end - buffer); }

    // Copies n bytes; short copies (most markup) take a few moves, and longer
    // ones go to the library, which is quicker there than an inlined string
    // instruction.
    static void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t n) {
        if (n <= 16) {
            if (n >= 8) {
                uint64_t a, b;
                std::memcpy(&a, from, 8);
                std::memcpy(&b, from + n - 8, 8);
                std::memcpy(to, &a, 8);
                std::memcpy(to + n - 8, &b, 8);
            } else if (n >= 4) {
                uint32_t a, b;
                std::memcpy(&a, from, 4);
                std::memcpy(&b, from + n - 4, 4);
                std::memcpy(to, &a, 4);
                std::memcpy(to + n - 4, &b, 4);
            } else if (n > 0) {
                to[0] = from[0];
                to[n / 2] = from[n / 2];
                to[n - 1] = from[n - 1];
            }
            return;
        }
#if defined(__GNUC__)
        // A size range known to the compiler makes it inline `rep movs`,
        // whose start-up costs more than the call.
        __asm__("" : "+r"(n));
#endif
        std::memcpy(to, from, n);
    }

private:
    // Encodes units into out (at least 4 bytes per unit plus 3); returns bytes.
    uint32_t Encode(const char16_t* units, uint32_t n, uint8_t* out);
    uint32_t FlushPending(uint8_t* out);
    uint8_t* MakeRoom(uint32_t n);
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
