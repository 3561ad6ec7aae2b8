#pragma once

#include <cstdint>

#include "psio/QVPSScratchBuffer.h"
#include "psio/QVPS_InputStream.h"

// Lends windows of its own buffer and refills it through FillBuffer.
class QVPS_BufferedInputStream : public QVPS_InputStream {
public:
    explicit QVPS_BufferedInputStream(uint32_t bufferSize);
    QVPS_BufferedInputStream(const QVPS_BufferedInputStream& other);

    bool CanSeek() override;
    void Reset() override;
    void Attach(QVPS_InputBlock& block) override;
    void Release(QVPS_InputBlock& block, uint32_t consumed) override;

    // Refills `buffer` (empty on entry) from the source; false when no more
    // data will come.
    virtual bool FillBuffer() = 0;

protected:
    QVPSScratchBuffer buffer;
    uint32_t bufferSize;
    uint32_t readPos = 0;
};

// Base of the decoding filters: a buffered stream over a source stream.
class QVPS_DecodeFilter : public QVPS_BufferedInputStream {
public:
    QVPS_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize);
    // Same buffer size, over a clone of the other's source (owned).
    QVPS_DecodeFilter(const QVPS_DecodeFilter& other);
    ~QVPS_DecodeFilter() override;

    uint32_t Size(bool& known) override;

protected:
    QVPS_InputStream* source;
    bool ownsSource;
};
