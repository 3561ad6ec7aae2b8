#pragma once

#include <functional>
#include <string>

// Streaming Base64 encoder (standard alphabet, "=" padding, line breaks after
// lineLength characters). Encode and Finish fill the output buffer as far as
// input and room allow; the output is the same however input and output are cut.
class Base64Encoder {
public:
    Base64Encoder() { Init(); }
    void Init();   // line length 72, LF breaks, final break on
    void Reset();  // group state and pending bits cleared

    void SetInput(const unsigned char* bytes, int length);
    void SetOutput(char* buffer, int capacity);
    void Encode();
    // Flushes the last group and the final line break; call until it
    // produces nothing (returns the number of characters produced).
    int Finish();

    int inputPos = 0;
    int inputEnd = 0;
    const unsigned char* input = nullptr;
    int outputPos = 0;
    int outputCapacity = 0;
    char* output = nullptr;
    int lineLength = 72;
    bool crFlag = false;
    bool noFinalBreak = false;
    int state = 0;  // 0-3 in group, 4 CR due, 5 LF due, 6-7 padding due, 8 finished
    unsigned char pending = 0;
    int lineChars = 0;

private:
    bool Room() const { return outputPos < outputCapacity; }
    void Put(char c) { output[outputPos++] = c; }
    void EndGroup();

    std::string tail;  // what Finish still has to write
    size_t tailPos = 0;
};

// The byte-string text form: the decimal length, one space, then the Base64
// text (line length 72, LF breaks, no final break), handed to sink in chunks
// of at most 4096 characters.
void Base64WriteBinaryText(const unsigned char* bytes, int length,
                           const std::function<void(const char* chunk, unsigned n)>& sink);
