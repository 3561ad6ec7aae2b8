#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "util/StringUtils.h"

namespace QVS {

// Text into a fixed buffer: no allocation, so the fault handler can use it
// inside a signal. Text beyond the capacity is dropped.
class FixedText {
public:
    FixedText(char* buffer, size_t capacity) : buffer(buffer), capacity(capacity) {}

    void put(char c)
    {
        if (length < capacity)
            buffer[length++] = c;
    }
    void put(const char* text)
    {
        while (*text != '\0')
            put(*text++);
    }
    // At most limit characters of the text.
    void put(const char* text, size_t limit)
    {
        for (size_t i = 0; i < limit && text[i] != '\0'; ++i)
            put(text[i]);
    }
    void put(const std::string& text)
    {
        for (char c : text)
            put(c);
    }
    // Hexadecimal without leading zeros, in the runtime's radix digits.
    void putHex(uint64_t value)
    {
        const uint32_t high = static_cast<uint32_t>(value >> 32);
        const uint32_t low = static_cast<uint32_t>(value);
        if (high != 0) {
            putRadix16(high, 0);
            putRadix16(low, 8);
        } else {
            putRadix16(low, 0);
        }
    }
    void putDecimal(uint64_t value)
    {
        char digits[20];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0)
            put(digits[--n]);
    }

    const char* data() const { return buffer; }
    size_t size() const { return length; }
    // Drops what was written after the given size.
    void cut(size_t size) { length = size < length ? size : length; }

private:
    void putRadix16(uint32_t value, int width)
    {
        char16_t digits[9];
        binToText(value, digits, 8, 16);
        int n = 0;
        while (digits[n] != u'\0')
            ++n;
        for (int i = n; i < width; ++i)
            put('0');
        for (int i = 0; i < n; ++i)
            put(static_cast<char>(digits[i]));
    }

    char* buffer;
    size_t capacity;
    size_t length = 0;
};

}  // namespace QVS
