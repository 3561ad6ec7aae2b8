#pragma once

#include <cstdint>
#include <string>

namespace QVS {

// Converts between UTF-16 and one encoding, block by block into caller
// buffers: each call converts what fits and reports what it consumed.
class Transcoder {
public:
    Transcoder(const char16_t* encodingName, int32_t blockSize);
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;
    virtual ~Transcoder();

    // Returns the units written; charSizes[i] is the number of source bytes
    // unit i came from (0 for the low half of a pair).
    virtual uint32_t transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                                   uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes) = 0;
    // Returns the bytes written. Without replaceUnrepresentable a character
    // that has no mapping throws TranscodingException.
    virtual uint32_t transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                                 uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable) = 0;
    virtual bool canTranscodeTo(uint32_t codePoint) const = 0;

    const std::u16string& getEncodingName() const { return encodingName; }
    int32_t getBlockSize() const { return blockSize; }

private:
    std::u16string encodingName;
    int32_t blockSize;
};

}  // namespace QVS
