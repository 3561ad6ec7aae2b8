#include "psutil/QVPSUTF8.h"

#include <cstring>
#include <utility>

#include "psutil/QVPSException.h"
#include "util/Tracer.h"

namespace {

[[noreturn]] void RangeError() {
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSUTF8", __LINE__, "QVPSUTF8::FromUTF8; RangeCheck");
    throw QVPSException(4, u"QVPSUTF8::FromUTF8", u"");
}

[[noreturn]] void BadSequence() { throw QVPSException(3, u"QVPSUTF8::FromUTF8", u""); }

inline uint32_t EncodeUnit(char16_t u, char* out) {
    if (u >= 0x0001 && u <= 0x007F) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u <= 0x07FF) {
        out[0] = static_cast<char>(0xC0 | ((u >> 6) & 0x1F));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | ((u >> 12) & 0x0F));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
}

// Decodes unit by unit; `capacity` is the number of units the destination
// takes (the expected count, or B which no valid decoding can exceed).
uint32_t Decode(const unsigned char* p, uint32_t B, char16_t* destination, bool hasExpected,
                uint32_t capacity) {
    uint32_t units = 0;
    auto put = [&](uint32_t unit) {
        if (units >= capacity) RangeError();
        destination[units++] = static_cast<char16_t>(unit);
    };
    uint32_t i = 0;
    while (i < B) {
        uint32_t c = p[i];
        if (c < 0x80) {
            // Runs of ASCII eight bytes at a time, where the destination
            // has room for all eight.
            while (B - i >= 8 && capacity - units >= 8) {
                uint64_t w;
                std::memcpy(&w, p + i, 8);
                if (w & 0x8080808080808080ULL) break;
                for (int k = 0; k < 8; ++k) destination[units + k] = static_cast<char16_t>(p[i + k]);
                i += 8;
                units += 8;
            }
            if (i == B) break;
            c = p[i];
            if (c < 0x80) {
                put(c);
                ++i;
                continue;
            }
        }
        // The usual two- and three-byte sequences, decoded as below.
        if (c >= 0xC0 && c <= 0xDF && B - i >= 2 && (p[i + 1] & 0xC0) == 0x80) {
            put(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF && B - i >= 3 && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            put(((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            i += 3;
            continue;
        }
        uint32_t k;
        uint32_t smallestLead;
        if (c <= 0xBF) {
            k = 1;
            smallestLead = 0;  // a stray continuation byte as lead: no offset
        } else if (c <= 0xDF) {
            k = 1;
            smallestLead = 0xC0;
        } else if (c <= 0xEF) {
            k = 2;
            smallestLead = 0xE0;
        } else if (c <= 0xF7) {
            k = 3;
            smallestLead = 0xF0;
        } else if (c <= 0xFB) {
            k = 4;
            smallestLead = 0xF8;
        } else {
            k = 5;
            smallestLead = 0xFC;
        }
        if (k > B - i - 1) RangeError();
        uint32_t v = c;
        uint32_t offset = smallestLead;
        for (uint32_t j = 1; j <= k; ++j) {
            uint32_t b = p[i + j];
            if ((b & 0xC0) != 0x80) BadSequence();
            v = v * 64 + b;  // modulo 2^32 by design
            offset = offset * 64 + 0x80;
        }
        if (smallestLead == 0) offset = 0;
        v -= offset;
        i += 1 + k;
        if (v < 0x10000) {
            put(v);
        } else if (v > 0x10FFFF) {
            BadSequence();
        } else {
            put(0xD800 + ((v - 0x10000) >> 10));
            put(0xDC00 + ((v - 0x10000) & 0x3FF));
        }
    }
    if (hasExpected && units != capacity) RangeError();
    return units;
}

}  // namespace

uint64_t QVPSUTF8::UTF8Length(const char16_t* units, uint32_t n) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        char16_t u = units[i];
        total += (u >= 0x0001 && u <= 0x007F) ? 1 : (u <= 0x07FF ? 2 : 3);
    }
    return total;
}

uint32_t QVPSUTF8::ToUTF8(const char16_t* units, uint32_t n, char* destination) {
    char* out = destination;
    uint32_t i = 0;
    // Four units at a time while all lie in 1..0x7F (one byte each): a unit
    // of 0 borrows (all bits set), one above 0x7F keeps a high bit.
    while (n - i >= 4) {
        uint64_t w;
        std::memcpy(&w, units + i, 8);
        if (((w - 0x0001000100010001ULL) | w) & 0xFF80FF80FF80FF80ULL) {
            out += EncodeUnit(units[i], out);
            ++i;
            continue;
        }
        for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(units[i + k]);
        out += 4;
        i += 4;
    }
    for (; i < n; ++i) out += EncodeUnit(units[i], out);
    return static_cast<uint32_t>(out - destination);
}

std::string QVPSUTF8::ToUTF8String(const std::u16string& text) {
    uint32_t n = static_cast<uint32_t>(text.size());
    uint64_t length = UTF8Length(text.data(), n);
    std::string result;
    result.resize(length);
    if (length == n) {
        for (uint32_t i = 0; i < n; ++i) result[i] = static_cast<char>(text[i]);
    } else {
        char* out = &result[0];
        for (uint32_t i = 0; i < n; ++i) out += EncodeUnit(text[i], out);
    }
    return result;
}

namespace {

// Bytes that standard UTF-8 spells otherwise: 0x00, and 0xF0 and above
// (a four-byte lead or no lead at all). One compare: 0x00 wraps to 0xFF.
inline bool MaySpellOtherwise(unsigned char b) { return static_cast<unsigned char>(b - 1) >= 0xEF; }

inline bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character of the shortest four-byte sequence at p (n bytes left), or 0.
uint32_t FourByteCharacter(const unsigned char* p, uint32_t n) {
    if (n < 4 || p[0] < 0xF0 || p[0] > 0xF4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) ||
        !IsContinuation(p[3]))
        return 0;
    uint32_t c = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return c >= 0x10000 && c <= 0x10FFFF ? c : 0;
}

// Whether every sequence is a shortest form of standard UTF-8 or of the
// modified form (C0 80, surrogates in three bytes): text in either spelling.
// Other bytes are kept as they came, with whatever surrounds them: they have
// no one text to respell. Where such bytes are written as text, FromUTF8
// reads them leniently (an overlong form, or one of five or six bytes, as
// the character it encodes), and bytes it refuses (a sequence cut off or
// past U+10FFFF) go byte by byte, as Latin-1.
bool SpellsText(const unsigned char* p, uint32_t n) {
    uint32_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        uint32_t length;
        if (c < 0x80) {
            length = 1;
        } else if (c == 0xC0 || (c >= 0xC2 && c <= 0xDF)) {
            length = 2;
            if (c == 0xC0 && (n - i < 2 || p[i + 1] != 0x80)) return false;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0 && n - i >= 2 && p[i + 1] < 0xA0) return false;
        } else if (FourByteCharacter(p + i, n - i) != 0) {
            length = 4;
        } else {
            return false;
        }
        if (n - i < length) return false;
        for (uint32_t k = 1; k < length; ++k)
            if (!IsContinuation(p[i + k])) return false;
        i += length;
    }
    return true;
}

}  // namespace

bool QVPSUTF8::Respell(const char* bytes, uint32_t n, std::string& respelled) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    uint32_t i = 0;
    while (i < n && !MaySpellOtherwise(p[i])) ++i;
    if (i == n || !SpellsText(p, n)) return false;
    std::string out;
    // A four-byte sequence becomes six bytes and a zero byte two: at most
    // twice as long.
    out.reserve(2 * static_cast<size_t>(n));
    uint32_t copied = 0;
    for (; i < n; ++i) {
        if (!MaySpellOtherwise(p[i])) continue;
        out.append(bytes + copied, i - copied);
        if (p[i] == 0) {
            out.append("\xC0\x80", 2);
        } else {
            // Text throughout: this byte opens a four-byte sequence.
            const uint32_t c = FourByteCharacter(p + i, n - i) - 0x10000;
            char pair[6];
            EncodeUnit(static_cast<char16_t>(0xD800 + (c >> 10)), pair);
            EncodeUnit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)), pair + 3);
            out.append(pair, 6);
            i += 3;
        }
        copied = i + 1;
    }
    out.append(bytes + copied, n - copied);
    respelled = std::move(out);
    return true;
}

uint32_t QVPSUTF8::FromUTF8(const char* bytes, uint32_t B, char16_t* destination) {
    return Decode(reinterpret_cast<const unsigned char*>(bytes), B, destination, false, B);
}

uint32_t QVPSUTF8::FromUTF8(const char* bytes, uint32_t B, char16_t* destination,
                            uint32_t expectedUnits) {
    if (expectedUnits == B) {
        // One byte per unit, sign-extended whatever the compiler's char is;
        // valid text has only bytes below 0x80 here.
        for (uint32_t i = 0; i < B; ++i) {
            destination[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(bytes[i])));
        }
        return B;
    }
    return Decode(reinterpret_cast<const unsigned char*>(bytes), B, destination, true, expectedUnits);
}
