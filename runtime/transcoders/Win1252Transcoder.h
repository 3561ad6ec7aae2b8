#pragma once

#include "transcoders/Table256Transcoder.h"

namespace QVS {

class Win1252Transcoder : public Table256Transcoder {
public:
    Win1252Transcoder(const char16_t* encodingName, int32_t blockSize);
    ~Win1252Transcoder() override;

    // The constant tables (toTable sorted by unicode).
    static const uint16_t* fromTable();
    static const ToEntry* toTable();
    static int32_t toTableCount();
};

}  // namespace QVS
