/*
 * Declares the code-page transcoder; codePage drives every conversion and canTranscodeTo check,
 * while ieCodePage is kept for callers through getIECodePage.
 */
#pragma once

#include "transcoders/Transcoder.h"

namespace QVS {

// Converts through a system code page, one character per conversion call.
class Win32Transcoder : public Transcoder {
public:
    // encodingName goes to the base; the two pages are stored as given.
    Win32Transcoder(const char16_t* encodingName, uint32_t codePage, uint32_t ieCodePage, int32_t blockSize);
    ~Win32Transcoder() override;

    uint32_t transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                           uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes) override;
    uint32_t transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                         uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable) override;
    bool canTranscodeTo(uint32_t codePoint) const override;

    uint32_t getCodePage() const { return codePage; }
    uint32_t getIECodePage() const { return ieCodePage; }

private:
    uint32_t ieCodePage;  // stored only
    // The system code page passed to every conversion call; fixed at construction.
    uint32_t codePage;
};

}  // namespace QVS
