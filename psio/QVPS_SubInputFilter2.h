#pragma once

#include <cstdint>

#include "psio/QVPS_InputStream.h"

// A window of `length` bytes starting `offset` bytes into a parent stream.
class QVPS_SubInputFilter2 : public QVPS_InputStream {
public:
    QVPS_SubInputFilter2(QVPS_InputStream* parent, uint32_t offset, uint32_t length,
                         bool ownsParent);
    // Reads the same range over a clone of the other's parent (owned).
    QVPS_SubInputFilter2(const QVPS_SubInputFilter2& other);
    ~QVPS_SubInputFilter2() override;

    bool CanSeek() override;
    void SeekBegin(uint32_t position) override;
    void SeekCur(int32_t offset) override;
    void SeekEnd(int32_t offset) override;
    uint32_t CurPos() override;
    uint32_t Size(bool& known) override;
    QVPS_InputStream* Clone() override;
    void Reset() override;
    void Attach(QVPS_InputBlock& block) override;
    void Release(QVPS_InputBlock& block, uint32_t consumed) override;

private:
    void SeekParentToStart();

    QVPS_InputStream* parent;
    bool ownsParent;
    uint32_t offset;
    uint32_t length;
    uint32_t position = 0;
};
