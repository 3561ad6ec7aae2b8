/*
 * Declares the fixed-order UTF-16 transcoder; swapped selects high-byte-first serialisation in
 * both directions, and every code point counts as representable because units are copied rather
 * than checked.
 */
#pragma once

#include "transcoders/Transcoder.h"

namespace QVS {

// UTF-16 in host (little-endian) order, or byte-swapped when `swapped`.
class UTF16Transcoder : public Transcoder {
public:
    UTF16Transcoder(const char16_t* encodingName, int32_t blockSize, bool swapped);
    ~UTF16Transcoder() override;

    uint32_t transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                           uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes) override;
    uint32_t transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                         uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable) override;
    bool canTranscodeTo(uint32_t codePoint) const override;

    bool isSwapped() const { return swapped; }

private:
    // Fixed for the object's life and read by both directions.
    bool swapped;
};

}  // namespace QVS
