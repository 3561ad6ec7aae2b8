/*
 * Every value starts with a byte that carries its type in the low bits and the width of the number
 * or length that follows in the upper bits: 0x20 for one byte, 0x40 for two, 0x60 for four, and
 * nothing more for zero or empty values. Multi-byte fields are little-endian. Messages are a kind
 * byte (4 plain, 5 with parameters and sub-messages, 6 plural) followed by an id, a text, counts
 * and parts. Parameters are an 8-bit name, a kind byte and a value.
 */
#pragma once

// Builders of stored-message bytes in the typed value encoding, so that each
// test shows the exact bytes it feeds in.
#include <cstdint>
#include <cstring>
#include <string>

namespace stored {

// Values above 255 are cut to their low byte by the cast, so callers pass single bytes.
inline std::string raw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Writes the low `width` bytes of v, least significant first, so little(0x1234, 2) gives 0x34
// 0x12.
inline std::string little(uint64_t v, int width) {
    std::string s;
    for (int i = 0; i < width; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

// Signed 32-bit integer, type 0x03.
inline std::string i32(int32_t v) {
    if (v == 0) return raw({0x03});
    // A negative value goes through uint32_t to keep its two's-complement low bytes, so -1 is
    // written as 0x23 0xFF.
    if (v >= -128 && v <= 127) return raw({0x23}) + little(uint32_t(v), 1);
    if (v >= -32768 && v <= 32767) return raw({0x43}) + little(uint32_t(v), 2);
    return raw({0x63}) + little(uint32_t(v), 4);
}

// Unsigned 32-bit integer, type 0x02.
inline std::string u32(uint32_t v) {
    if (v == 0) return raw({0x02});
    if (v < 256) return raw({0x22}) + little(v, 1);
    if (v < 65536) return raw({0x42}) + little(v, 2);
    return raw({0x62}) + little(v, 4);
}

inline std::string f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return raw({0x84}) + little(bits, 8);
}

// Unicode string (type 0x13) of UTF-16 units, modified UTF-8 payload.
inline std::string ustr(const std::u16string& text) {
    if (text.empty()) return raw({0x13});
    std::string bytes;
    for (char16_t u : text) {
        // A zero unit falls through to the two-byte form, 0xC0 0x80, so no payload byte is ever
        // zero.
        if (u >= 0x01 && u <= 0x7F) {
            bytes.push_back(char(u));
        } else if (u < 0x800) {
            bytes.push_back(char(0xC0 | ((u >> 6) & 0x1F)));
            bytes.push_back(char(0x80 | (u & 0x3F)));
        } else {
            bytes.push_back(char(0xE0 | ((u >> 12) & 0x0F)));
            bytes.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    const uint64_t b = bytes.size();
    // The stored length counts the unit-count field (w bytes) plus the payload. For example, u"ab"
    // gives 0x33, 0x03, 0x02, 'a', 'b'.
    const int w = b + 4 < 256 ? 1 : (b + 4 < 65536 ? 2 : 4);
    const int code = w == 1 ? 0x20 : (w == 2 ? 0x40 : 0x60);
    return raw({0x13 | code}) + little(b + w, w) + little(text.size(), w) + bytes;
}

// 8-bit string, type 0x10.
inline std::string astr(const std::string& text) {
    if (text.empty()) return raw({0x10});
    // Only one- or two-byte lengths are written, so names must stay under 65536 bytes.
    const int w = text.size() < 256 ? 1 : 2;
    return raw({0x10 | (w == 1 ? 0x20 : 0x40)}) + little(text.size(), w) + text;
}

// Messages and parameters.
inline std::string plain(int32_t id, const std::u16string& text) { return raw({4}) + i32(id) + ustr(text); }

inline std::string message(int32_t id, const std::u16string& text, const std::string& params, uint32_t paramCount,
                           const std::string& subs = std::string(), uint32_t subCount = 0) {
    // The counts are passed separately from the bytes they describe and are never checked against
    // them, so a test can store any count it wants.
    return raw({5}) + i32(id) + ustr(text) + u32(paramCount) + params + u32(subCount) + subs;
}

inline std::string pluralMessage(int32_t id, const std::u16string& text, const std::string& params,
                                 uint32_t paramCount) {
    // A plural message has no sub-message count or sub-message list.
    return raw({6}) + i32(id) + ustr(text) + u32(paramCount) + params;
}

inline std::string signedParam(const std::string& name, int32_t v) { return astr(name) + raw({1}) + i32(v); }
inline std::string unsignedParam(const std::string& name, uint32_t v) { return astr(name) + raw({2}) + u32(v); }
inline std::string realParam(const std::string& name, double v) { return astr(name) + raw({3}) + f64(v); }
inline std::string stringParam(const std::string& name, int32_t id, const std::u16string& text) {
    return astr(name) + raw({4}) + i32(id) + ustr(text);
}
// A nested message: its own tag is the kind byte.
inline std::string messageParam(const std::string& name, const std::string& storedMessage) {
    return astr(name) + storedMessage;
}

}  // namespace stored
