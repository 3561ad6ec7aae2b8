#pragma once

#include <cstdint>

namespace QVS {

// Whole-text conversions between UTF-16 and the process code page. Never
// throws: failure is false or an empty result. New texts are new[] arrays
// owned by the caller.
class LCPTranscoder {
public:
    LCPTranscoder() = default;
    LCPTranscoder(const LCPTranscoder&) = delete;
    LCPTranscoder& operator=(const LCPTranscoder&) = delete;
    virtual ~LCPTranscoder();

    // Sizes include the terminator; 0 for null.
    virtual uint32_t calcRequiredSize(const char16_t* text) = 0;
    virtual uint32_t calcRequiredSize(const char* text) = 0;
    // target holds maxBytes + 1 (maxUnits + 1) cells.
    virtual bool transcode(const char16_t* text, char* target, uint32_t maxBytes) = 0;
    virtual bool transcode(const char* text, char16_t* target, uint32_t maxUnits) = 0;
    virtual char16_t* transcode(const char* text) = 0;
    virtual char* transcode(const char16_t* text) = 0;
};

}  // namespace QVS
