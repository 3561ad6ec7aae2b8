/*
 * Declares the process-code-page transcoder for whole texts; it holds no state, so every call
 * reads the current code page afresh through GetACP.
 */
#pragma once

#include "transcoders/LCPTranscoder.h"

namespace QVS {

class Win32LCPTranscoder : public LCPTranscoder {
public:
    Win32LCPTranscoder();
    ~Win32LCPTranscoder() override;

    uint32_t calcRequiredSize(const char16_t* text) override;
    uint32_t calcRequiredSize(const char* text) override;
    bool transcode(const char16_t* text, char* target, uint32_t maxBytes) override;
    bool transcode(const char* text, char16_t* target, uint32_t maxUnits) override;
    char16_t* transcode(const char* text) override;
    char* transcode(const char16_t* text) override;
};

}  // namespace QVS
