/*
 * Declares the UTF-8 transcoder; it keeps no state beyond the base, and canTranscodeTo accepts any
 * code point below 0x110000.
 */
#pragma once

#include "transcoders/Transcoder.h"

namespace QVS {

class UTF8Transcoder : public Transcoder {
public:
    UTF8Transcoder(const char16_t* encodingName, int32_t blockSize);
    ~UTF8Transcoder() override;

    uint32_t transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                           uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes) override;
    uint32_t transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                         uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable) override;
    // Any value up to 0x10FFFF, surrogate values included, counts as encodable.
    bool canTranscodeTo(uint32_t codePoint) const override;
};

}  // namespace QVS
