#pragma once

#include <cstdint>

#include "psio/QVPS_OutputStream.h"

// Character writer over an output stream.
class QVPS_OutputWriter {
public:
    QVPS_OutputWriter(QVPS_OutputStream* stream, bool ownsStream);
    // Flushes the stream and deletes it when owned. Never throws: a writer
    // whose stream may fail calls Flush itself before destruction.
    virtual ~QVPS_OutputWriter();
    QVPS_OutputWriter(const QVPS_OutputWriter&) = delete;
    QVPS_OutputWriter& operator=(const QVPS_OutputWriter&) = delete;

    virtual void PutUnicodeChar(char16_t unit) = 0;
    virtual void PutChar(char c) = 0;
    virtual uint32_t PutUnicodeChars(const char16_t* units, uint32_t n) = 0;
    virtual uint32_t PutChars(const char* chars, uint32_t n) = 0;
    // Raw bytes, not encoded.
    virtual void PutByte(uint8_t byte) = 0;
    virtual uint32_t PutBytes(const void* bytes, uint32_t n) = 0;
    virtual void Flush();
    // The name written into an XML declaration.
    virtual const char* EncodingName() = 0;

    QVPS_OutputStream* GetStream() const { return stream; }

protected:
    QVPS_OutputStream* stream;
    bool ownsStream;
};
