/*
 * Decodes base64 text into a caller's byte buffer in resumable steps. SetInput and SetOutput set
 * the windows. Decode runs until the input ends, the output fills, or '=' ends the data. state and
 * pending carry a partial group across calls, so the text may be split anywhere. Reset clears them
 * between streams.
 */
#include "xml/inc/Base64Decoder.h"

#include <initializer_list>

namespace {

// The class codes are negative so they cannot clash with the digit values 0 to 63.
enum : signed char { kWhite = -1, kInvalid = -2, kEnd = -3 };

struct CharClasses {
    signed char table[256];
    CharClasses()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = kInvalid;
        for (int i = 0; i < 26; ++i) {
            table['A' + i] = static_cast<signed char>(i);
            table['a' + i] = static_cast<signed char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            table['0' + i] = static_cast<signed char>(52 + i);
        table[static_cast<unsigned char>('+')] = 62;
        table[static_cast<unsigned char>('/')] = 63;
        table[static_cast<unsigned char>('=')] = kEnd;
        for (unsigned char c : {0x09, 0x0A, 0x0C, 0x0D, 0x20})
            table[c] = kWhite;
    }
};

// The function-local static builds the table once, on first use.
const CharClasses& classes()
{
    static const CharClasses c;
    return c;
}

}  // namespace

void Base64Decoder::Reset()
{
    state = 0;
    pending = 0;
}

void Base64Decoder::SetInput(const char* text, int length)
{
    input = text;
    inputPos = 0;
    inputLength = length > 0 ? length : 0;
}

void Base64Decoder::SetOutput(unsigned char* buffer, int capacity)
{
    output = buffer;
    outputPos = 0;
    outputCapacity = capacity > 0 ? capacity : 0;
}

void Base64Decoder::Decode()
{
    const signed char* table = classes().table;
    // state 8 means '=' was seen; later calls read nothing until Reset.
    while (inputPos < inputLength && state != 8) {
        signed char v = table[static_cast<unsigned char>(input[inputPos])];
        if (v == kWhite) {
            ++inputPos;
            continue;
        }
        if (v == kInvalid) {
            error = true;
            ++inputPos;
            continue;
        }
        if (v == kEnd) {
            ++inputPos;
            state = 8;
            return;
        }
        unsigned char value = static_cast<unsigned char>(v);
        // state counts the characters of the current group, and the first one gives no byte. For
        // "TWFu" (19, 22, 5, 46): (19<<2)|(22>>4) = 77, then (22<<4)|(5>>2) cut to a byte = 97,
        // then (5<<6)|46 cut to a byte = 110.
        if (state != 0) {
            // Returning before inputPos advances makes the next call reread this character with
            // the new output window.
            if (outputPos >= outputCapacity)
                return;  // output full
            unsigned char byte;
            if (state == 1)
                byte = static_cast<unsigned char>((pending << 2) | (value >> 4));
            else if (state == 2)
                byte = static_cast<unsigned char>((pending << 4) | (value >> 2));
            else
                byte = static_cast<unsigned char>((pending << 6) | value);
            output[outputPos++] = byte;
        }
        // pending keeps the whole 6-bit value; the shifts and the byte casts keep only the bits
        // not yet written.
        pending = value;
        state = state == 3 ? 0 : state + 1;
        ++inputPos;
    }
}
