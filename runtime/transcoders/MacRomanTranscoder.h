#pragma once

#include "transcoders/Table256Transcoder.h"

namespace QVS {

class MacRomanTranscoder : public Table256Transcoder {
public:
    MacRomanTranscoder(const char16_t* encodingName, int32_t blockSize);
    ~MacRomanTranscoder() override;

    // The constant tables (toTable sorted by unicode).
    static const uint16_t* fromTable();
    static const ToEntry* toTable();
    static int32_t toTableCount();
};

}  // namespace QVS
