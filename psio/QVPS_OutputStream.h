/*
 * Abstract byte sink: derived streams must supply PutByte, Write and Flush, while seeking and
 * BufferSize are optional and by default refuse or report zero.
 */
#pragma once

#include <cstdint>

// Byte output stream.
class QVPS_OutputStream {
public:
    QVPS_OutputStream() = default;
    QVPS_OutputStream(const QVPS_OutputStream&) = delete;
    QVPS_OutputStream& operator=(const QVPS_OutputStream&) = delete;

    virtual void PutByte(uint8_t byte) = 0;
    virtual uint32_t Write(const void* bytes, uint32_t n) = 0;
    virtual void Flush() = 0;
    virtual ~QVPS_OutputStream();
    virtual bool CanSeek();
    virtual void SeekBegin(uint32_t position);
    virtual void SeekCur(int32_t offset);
    virtual void SeekEnd(int32_t offset);
    virtual uint32_t CurPos();
    virtual uint32_t BufferSize();
};
