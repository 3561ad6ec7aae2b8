#pragma once

// Streaming Base64 decoder: white space is skipped, invalid characters set the
// error flag and are skipped, "=" ends decoding. Output stops at capacity.
class Base64Decoder {
public:
    Base64Decoder() = default;
    void Reset();

    void SetInput(const char* text, int length);
    void SetOutput(unsigned char* buffer, int capacity);
    void Decode();

    int inputPos = 0;
    int inputLength = 0;
    const char* input = nullptr;
    int outputPos = 0;
    int outputCapacity = 0;
    unsigned char* output = nullptr;
    int state = 0;  // 0-3 in group, 8 after "="
    bool error = false;
    unsigned char pending = 0;

};
