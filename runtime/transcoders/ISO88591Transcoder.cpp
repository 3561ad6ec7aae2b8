/*
 * Converts Latin-1: each byte equals the UTF-16 unit of the same value, so both directions map one
 * unit per byte.
 */
#include "transcoders/ISO88591Transcoder.h"

#include <algorithm>

#include "util/Exceptions.h"

namespace QVS {

ISO88591Transcoder::ISO88591Transcoder(const char16_t* encodingName, int32_t blockSize)
    : Transcoder(encodingName, blockSize)
{
}

ISO88591Transcoder::~ISO88591Transcoder() = default;

uint32_t ISO88591Transcoder::transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                                           uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes)
{
    // Converts min(sourceCount, maxUnits) bytes; for example, 10 bytes into room for 4 units
    // converts and eats 4.
    const uint32_t n = std::min(sourceCount, maxUnits);
    for (uint32_t i = 0; i < n; ++i) {
        target[i] = source[i];
        charSizes[i] = 1;
    }
    bytesEaten = n;
    return n;
}

uint32_t ISO88591Transcoder::transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                                         uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable)
{
    // If a unit throws, charsEaten stays 0, even though earlier bytes were already written.
    charsEaten = 0;
    const uint32_t n = std::min(sourceCount, maxBytes);
    for (uint32_t i = 0; i < n; ++i) {
        // Only units below 0x100 have a byte; any other unit is replaced or throws.
        if (source[i] < 0x100)
            target[i] = static_cast<uint8_t>(source[i]);
        else if (replaceUnrepresentable)
            target[i] = 0x1A;
        else
            throw TranscodingException();
    }
    charsEaten = n;
    return n;
}

bool ISO88591Transcoder::canTranscodeTo(uint32_t codePoint) const
{
    return codePoint < 0x100;
}

}  // namespace QVS
