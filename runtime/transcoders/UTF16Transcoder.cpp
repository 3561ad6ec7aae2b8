/*
 * Converts between UTF-16 code units and their two-byte serialisation in a byte order fixed at
 * construction: unswapped puts the low byte first, swapped the high byte first. Units pass through
 * one for one, surrogates included, without pairing or validation.
 */
#include "transcoders/UTF16Transcoder.h"

#include <algorithm>

namespace QVS {

UTF16Transcoder::UTF16Transcoder(const char16_t* encodingName, int32_t blockSize, bool swapped)
    : Transcoder(encodingName, blockSize), swapped(swapped)
{
}

UTF16Transcoder::~UTF16Transcoder() = default;

uint32_t UTF16Transcoder::transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                                        uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes)
{
    // Only whole byte pairs are read: with 5 bytes and room for 8 units, n is 2 and the fifth byte
    // is left for the next call.
    const uint32_t n = std::min(sourceCount / 2, maxUnits);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t first = source[2 * i];
        const uint8_t second = source[2 * i + 1];
        target[i] = swapped ? static_cast<char16_t>((first << 8) | second)
                            : static_cast<char16_t>((second << 8) | first);
        charSizes[i] = 2;
    }
    bytesEaten = 2 * n;
    return n;
}

uint32_t UTF16Transcoder::transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                                      uint32_t maxBytes, uint32_t& charsEaten, bool /*replaceUnrepresentable*/)
{
    // An odd maxBytes leaves its last byte unused.
    const uint32_t n = std::min(sourceCount, maxBytes / 2);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t low = static_cast<uint8_t>(source[i] & 0xFF);
        const uint8_t high = static_cast<uint8_t>(source[i] >> 8);
        target[2 * i] = swapped ? high : low;
        target[2 * i + 1] = swapped ? low : high;
    }
    charsEaten = n;
    return 2 * n;
}

bool UTF16Transcoder::canTranscodeTo(uint32_t /*codePoint*/) const
{
    return true;
}

}  // namespace QVS
