#pragma once

#include <cstdint>

#include "psio/QVPS_OutputStream.h"

// Collects small writes in a buffer of `size` bytes and passes blocks on to
// WriteBlock_; writes of at least `size` bytes go straight through.
class QVPS_BufferedOutputStream : public QVPS_OutputStream {
public:
    explicit QVPS_BufferedOutputStream(uint32_t size);
    // Frees the buffer without flushing it.
    ~QVPS_BufferedOutputStream() override;

    void PutByte(uint8_t byte) override;
    uint32_t Write(const void* bytes, uint32_t n) override;
    // Passes the buffered bytes on; does not flush what lies behind WriteBlock_.
    void Flush() override;
    uint32_t BufferSize() override;

    virtual void WriteBlock_(const uint8_t* bytes, uint32_t n) = 0;

protected:
    uint8_t* buffer;
    uint32_t used = 0;
    uint32_t size;
};
