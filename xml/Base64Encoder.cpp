/*
 * Encodes bytes to base64 in resumable steps, with a line break after the group that reaches
 * lineLength characters. Encode writes one character per input byte in states 0 to 2 and the
 * group's fourth character in state 3. States 4 and 5 write CR and LF. Room and Put bound each
 * write to the output window, so a full buffer only pauses the work. Finish writes the padding and
 * final break through tail, possibly over several calls, and ends in state 8.
 */
#include "xml/inc/Base64Encoder.h"

#include <string>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void Base64Encoder::Init()
{
    lineLength = 72;
    crFlag = false;
    noFinalBreak = false;
    Reset();
}

void Base64Encoder::Reset()
{
    state = 0;
    pending = 0;
    lineChars = 0;
    tail.clear();
    tailPos = 0;
}

void Base64Encoder::SetInput(const unsigned char* bytes, int length)
{
    input = bytes;
    inputPos = 0;
    inputEnd = length > 0 ? length : 0;
}

void Base64Encoder::SetOutput(char* buffer, int capacity)
{
    output = buffer;
    outputPos = 0;
    outputCapacity = capacity > 0 ? capacity : 0;
}

void Base64Encoder::EndGroup()
{
    // Breaks come only at group ends, so with the default 72 a line holds 18 groups. State 4 adds
    // the CR before the LF.
    if (lineChars >= lineLength) {
        lineChars = 0;
        state = crFlag ? 4 : 5;
    } else {
        state = 0;
    }
}

void Base64Encoder::Encode()
{
    while (Room()) {
        switch (state) {
        case 4:
            Put('\r');
            state = 5;
            continue;
        case 5:
            Put('\n');
            state = 0;
            continue;
        // The fourth character needs no input: it is the low 6 bits of the third byte.
        case 3:
            Put(kAlphabet[pending & 0x3F]);
            ++lineChars;
            EndGroup();
            continue;
        case 0:
        case 1:
        case 2:
            break;
        default:
            return;  // finished
        }
        // Running out of input leaves state and pending as they are, so a later SetInput continues
        // the same group.
        if (inputPos >= inputEnd)
            return;
        unsigned char b = input[inputPos++];
        // For "Man" (77, 97, 110): 77>>2 = 19 'T', ((77&3)<<4)|(97>>4) = 22 'W',
        // ((97&15)<<2)|(110>>6) = 5 'F'. State 3 then writes 110&63 = 46 'u'.
        if (state == 0)
            Put(kAlphabet[b >> 2]);
        else if (state == 1)
            Put(kAlphabet[((pending & 0x03) << 4) | (b >> 4)]);
        else
            Put(kAlphabet[((pending & 0x0F) << 2) | (b >> 6)]);
        pending = b;
        ++lineChars;
        ++state;
    }
}

int Base64Encoder::Finish()
{
    int start = outputPos;
    // First the group's fourth character and any due break are finished. If the output fills
    // first, the partial count is returned and the caller calls again.
    if (state >= 3 && state <= 5) {
        Encode();  // the group's last character and a due line break
        if (state >= 3 && state <= 5)
            return outputPos - start;
    }
    if (state != 8) {
        tail.clear();
        tailPos = 0;
        const char* lineBreak = crFlag ? "\r\n" : "\n";
        // One leftover byte gives a character from its low 2 bits and "=="; two leftover bytes
        // give a character from the low 4 bits and "=".
        if (state == 1 || state == 2) {
            if (state == 1) {
                tail += kAlphabet[(pending & 0x03) << 4];
                tail += "==";
                lineChars += 3;
            } else {
                tail += kAlphabet[(pending & 0x0F) << 2];
                tail += "=";
                lineChars += 2;
            }
            // With noFinalBreak a break is still added when the padded group reaches the line
            // length.
            if (!noFinalBreak || lineChars >= lineLength)
                tail += lineBreak;
        } else if (!noFinalBreak && lineChars > 0) {
            tail += lineBreak;
        }
        state = 8;
    }
    // tailPos survives between calls, so a small output window takes the tail a piece at a time.
    while (tailPos < tail.size() && Room())
        Put(tail[tailPos++]);
    return outputPos - start;
}

void Base64WriteBinaryText(const unsigned char* bytes, int length,
                           const std::function<void(const char* chunk, unsigned n)>& sink)
{
    std::string prefix = std::to_string(length > 0 ? length : 0) + " ";
    sink(prefix.data(), static_cast<unsigned>(prefix.size()));
    Base64Encoder encoder;
    encoder.noFinalBreak = true;
    encoder.SetInput(bytes, length);
    char buffer[4096];
    for (;;) {
        encoder.SetOutput(buffer, sizeof buffer);
        encoder.Encode();
        if (encoder.outputPos > 0)
            sink(buffer, static_cast<unsigned>(encoder.outputPos));
        // A chunk shorter than the buffer means Encode stopped for lack of input, not for lack of
        // room.
        if (encoder.outputPos < static_cast<int>(sizeof buffer))
            break;  // input used up
    }
    // Finish returns 0 once state 8 is reached and tail is fully drained.
    for (;;) {
        encoder.SetOutput(buffer, sizeof buffer);
        int n = encoder.Finish();
        if (n == 0)
            break;
        sink(buffer, static_cast<unsigned>(n));
    }
}
