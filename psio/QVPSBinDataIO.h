#pragma once

#include <cstdint>

// Tag bytes of the typed binary value encoding: the type in bits 0-4, the
// width code of the first field in bits 5-7 (0, 1, 2, 4, 8 bytes).
class QVPSBinDataIO {
public:
    enum Type : uint8_t {
        kRealList = 0x00,
        kBoolean = 0x01,
        kUnsignedLong = 0x02,
        kSignedLong = 0x03,
        kReal = 0x04,
        kDate = 0x05,
        kDateTime = 0x06,
        kAtomRef = 0x07,
        kASCIIString = 0x10,
        kBinaryString = 0x11,
        kAtom = 0x12,
        kUnicodeString = 0x13,
    };

    // type | 0x00, 0x20, 0x40, 0x60, 0x80 for width 0, 1, 2, 4, 8.
    static uint8_t MakeTag(uint8_t type, uint32_t width);
    // 0 for 0, 1 below 256, 2 below 65536, else 4.
    static uint32_t LengthSize(uint32_t n) { return n == 0 ? 0 : n < 256 ? 1 : n < 65536 ? 2 : 4; }

    static uint8_t TypeOf(uint8_t tag) { return tag & 0x1F; }
    // The width the tag's size code gives; 0xFFFFFFFF for the invalid codes 5-7.
    static uint32_t WidthOf(uint8_t tag) {
        static const uint32_t widths[8] = {0, 1, 2, 4, 8, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        return widths[tag >> 5];
    }
};
