#pragma once

#include <cstdint>

// The stream library's version record.
struct QVPSVersion {
    const char* text;
    uint8_t bytes[4];

    static const QVPSVersion& Instance();
};
