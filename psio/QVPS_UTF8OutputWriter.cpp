#include "psio/QVPS_UTF8OutputWriter.h"

#include <cstring>

#include "psio/QVPS_PlainASCII.h"
#include "psutil/QVPSUTF8.h"

namespace {

const uint32_t kChunk = 512;  // units encoded per step

inline bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Units of the basic plane encode as in the binary form (U+0000 as C0 80).
inline uint32_t PutUnits(const char16_t* units, uint32_t n, uint8_t* out) {
    return QVPSUTF8::ToUTF8(units, n, reinterpret_cast<char*>(out));
}

inline uint32_t PutPair(char16_t high, char16_t low, uint8_t* out) {
    uint32_t v = 0x10000 + ((uint32_t(high) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
    out[0] = static_cast<uint8_t>(0xF0 | (v >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((v >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((v >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (v & 0x3F));
    return 4;
}

const char16_t kReplacement = 0xFFFD;

}  // namespace

QVPS_UTF8OutputWriter::QVPS_UTF8OutputWriter(QVPS_OutputStream* stream, bool ownsStream)
    : QVPS_OutputWriter(stream, ownsStream) {}

QVPS_UTF8OutputWriter::~QVPS_UTF8OutputWriter() {
    try {
        buffered += FlushPending(Room(4));
        if (stream != nullptr) Drain();
    } catch (...) {
        // See QVPS_OutputWriter: destructors never throw.
    }
}

void QVPS_UTF8OutputWriter::Drain() {
    if (buffered == 0) return;
    uint32_t n = buffered;
    buffered = 0;
    stream->Write(buffer, n);
}

uint32_t QVPS_UTF8OutputWriter::FlushPending(uint8_t* out) {
    if (pendingHigh == 0) return 0;
    pendingHigh = 0;
    return PutUnits(&kReplacement, 1, out);
}

// Other parsers read this text back, so surrogates are paired into one
// four-byte sequence and a lone one becomes U+FFFD instead of an ill-formed
// three-byte encoding of a surrogate.
uint32_t QVPS_UTF8OutputWriter::Encode(const char16_t* units, uint32_t n, uint8_t* out) {
    uint8_t* p = out;
    uint32_t i = 0;
    while (i < n) {
        char16_t u = units[i];
        if (pendingHigh != 0) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                p += PutPair(pendingHigh, u, p);
                pendingHigh = 0;
                ++i;
                continue;
            }
            p += FlushPending(p);
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            pendingHigh = u;
            ++i;
        } else if (IsSurrogate(u)) {
            p += PutUnits(&kReplacement, 1, p);
            ++i;
        } else {
            uint32_t run = i + 1;
            while (run < n && !IsSurrogate(units[run])) ++run;
            p += PutUnits(units + i, run - i, p);
            i = run;
        }
    }
    return static_cast<uint32_t>(p - out);
}

void QVPS_UTF8OutputWriter::PutUnicodeChar(char16_t unit) {
    buffered += Encode(&unit, 1, Room(8));
}

void QVPS_UTF8OutputWriter::PutChar(char c) {
    // 8-bit characters are Latin-1, whatever the signedness of char.
    PutUnicodeChar(static_cast<char16_t>(static_cast<unsigned char>(c)));
}

uint32_t QVPS_UTF8OutputWriter::PutUnicodeChars(const char16_t* units, uint32_t n) {
    const char16_t* p = units;
    const char16_t* const end = units + n;
    while (p < end) {
        uint32_t c = end - p < kChunk ? static_cast<uint32_t>(end - p) : kChunk;
        uint8_t* const start = Room(c * 3 + 8);
        uint8_t* out = start;
        if (pendingHigh == 0) {
            // Most text is ASCII (U+0000 excluded: it takes two bytes).
            const char16_t* const stop = p + c;
            // Four units at a time while all lie in 1..0x7F: a unit of 0
            // borrows (all bits set), one above 0x7F keeps a high bit.
            while (stop - p >= 4) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                if (((w - 0x0001000100010001ULL) | w) & 0xFF80FF80FF80FF80ULL) break;
                for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(p[k]);
                p += 4;
                out += 4;
            }
            while (p < stop && static_cast<uint16_t>(*p - 1) < 0x7F) *out++ = static_cast<uint8_t>(*p++);
            c = static_cast<uint32_t>(stop - p);
        }
        if (c > 0) {
            out += Encode(p, c, out);
            p += c;
        }
        buffered += static_cast<uint32_t>(out - start);
    }
    return n;
}

uint32_t QVPS_UTF8OutputWriter::PutPlainASCII(const char16_t* units, uint32_t n) {
    // A waiting high surrogate must meet the next unit in Encode.
    if (pendingHigh != 0) return 0;
    uint32_t done = 0;
    while (done < n) {
        const uint32_t c = n - done < kChunk ? n - done : kChunk;
        const uint32_t plain = QVPS_PlainASCII::CopyPrefix(units + done, c, Room(c));
        buffered += plain;
        done += plain;
        if (plain < c) break;
    }
    return done;
}

uint32_t QVPS_UTF8OutputWriter::PutChars(const char* chars, uint32_t n) {
    char16_t units[kChunk];
    for (uint32_t done = 0; done < n;) {
        uint32_t c = n - done < kChunk ? n - done : kChunk;
        for (uint32_t i = 0; i < c; ++i) units[i] = static_cast<unsigned char>(chars[done + i]);
        PutUnicodeChars(units, c);
        done += c;
    }
    return n;
}

// A raw byte ends any surrogate pair in progress.
void QVPS_UTF8OutputWriter::PutByte(uint8_t byte) {
    uint8_t* p = Room(5);
    p += FlushPending(p);
    *p = byte;
    buffered = static_cast<uint32_t>(p + 1 - buffer);
}

uint32_t QVPS_UTF8OutputWriter::PutBytes(const void* bytes, uint32_t n) {
    if (pendingHigh != 0) buffered += FlushPending(Room(4));
    if (n > kBufferSize / 2) {
        Drain();
        stream->Write(bytes, n);
    } else {
        CopyBytes(Room(n), static_cast<const uint8_t*>(bytes), n);
        buffered += n;
    }
    return n;
}

uint8_t* QVPS_UTF8OutputWriter::MakeRoom(uint32_t n) {
    if (pendingHigh != 0) buffered += FlushPending(Room(4));
    return Room(n);
}

void QVPS_UTF8OutputWriter::Flush() {
    buffered += FlushPending(Room(4));
    Drain();
    stream->Flush();
}

const char* QVPS_UTF8OutputWriter::EncodingName() { return "UTF-8"; }
