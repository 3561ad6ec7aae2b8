#pragma once

#include <cstdint>
#include <string>

#include "psio/QVPS_OutputStream.h"

// A growing memory buffer; the result is the first Used() bytes of Bytes().
// It grows by a fixed step (or by the shortfall of a larger write).
class QVPS_StringOutputStream : public QVPS_OutputStream {
public:
    QVPS_StringOutputStream(uint32_t initialCapacity, uint32_t growStep);
    ~QVPS_StringOutputStream() override;

    void PutByte(uint8_t byte) override;
    uint32_t Write(const void* bytes, uint32_t n) override;
    void Flush() override;
    bool CanSeek() override;
    void SeekBegin(uint32_t position) override;
    void SeekCur(int32_t offset) override;
    void SeekEnd(int32_t offset) override;
    uint32_t CurPos() override;
    uint32_t BufferSize() override;

    const uint8_t* Bytes() const { return bytes; }
    uint32_t Used() const { return used; }
    uint32_t Capacity() const { return capacity; }
    // A copy of the written bytes.
    std::string Str() const;

private:
    void Grow(uint32_t extra);

    uint8_t* bytes = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
    bool ownsBytes = true;
    uint32_t growStep;
};
