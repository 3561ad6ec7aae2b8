#pragma once

#include <cstdint>
#include <cstring>

#include "psio/QVPS_OutputStream.h"

// Collects small writes in a buffer of `size` bytes and passes blocks on to
// WriteBlock_; writes of at least `size` bytes go straight through.
class QVPS_BufferedOutputStream : public QVPS_OutputStream {
public:
    explicit QVPS_BufferedOutputStream(uint32_t size);
    // Frees the buffer without flushing it.
    ~QVPS_BufferedOutputStream() override;

    // Final, so that WriteInline is the same as Write for every stream.
    void PutByte(uint8_t byte) final;
    uint32_t Write(const void* bytes, uint32_t n) final;
    // Write for callers that know the stream's type: a write that fits the
    // buffer is copied in place, anything else goes to Write. The blocks that
    // reach WriteBlock_ are the same.
    void WriteInline(const void* bytes, uint32_t n) {
        if (uint64_t(used) + n < size) {
            std::memcpy(buffer + used, bytes, n);
            used += n;
        } else {
            Write(bytes, n);
        }
    }
    // Passes the buffered bytes on; does not flush what lies behind WriteBlock_.
    void Flush() override;
    uint32_t BufferSize() override;

    virtual void WriteBlock_(const uint8_t* bytes, uint32_t n) = 0;

protected:
    uint8_t* buffer;
    uint32_t used = 0;
    uint32_t size;
};
