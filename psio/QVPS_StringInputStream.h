#pragma once

#include <cstdint>

#include "psio/QVPS_InputStream.h"

// Reads a memory buffer in place (or a private copy of it).
class QVPS_StringInputStream : public QVPS_InputStream {
public:
    // copy: the stream keeps its own copy; otherwise the caller's bytes must
    // outlive the stream and its clones.
    QVPS_StringInputStream(const void* data, uint32_t length, bool copy);
    ~QVPS_StringInputStream() override;

    bool CanSeek() override;
    void SeekBegin(uint32_t position) override;
    void SeekCur(int32_t offset) override;
    void SeekEnd(int32_t offset) override;
    uint32_t CurPos() override;
    uint32_t Size(bool& known) override;
    QVPS_InputStream* Clone() override;
    QVPS_InputStream* SubStream(uint32_t offset, uint32_t length) override;
    void Reset() override;
    void Attach(QVPS_InputBlock& block) override;
    void Release(QVPS_InputBlock& block, uint32_t consumed) override;

private:
    const uint8_t* data;
    uint32_t position = 0;
    uint32_t length;
    bool ownsData;
};
