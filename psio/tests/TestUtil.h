/*
 * Shared helpers for the psio tests. Bytes and Hex build and print byte strings.
 * RecordingOutputStream and ChunkedInputStream extend the buffered streams, one to record each
 * block passed on and the other to supply input in fixed pieces. FailingOutputStream throws once a
 * byte limit would be passed.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "psio/QVPS_BufferedInputStream.h"
#include "psio/QVPS_BufferedOutputStream.h"
#include "psio/QVPS_OutputStream.h"
#include "psutil/QVPSException.h"

// Each int is cut to one char, so values 0 to 255 each give one byte.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Uppercase two-digit pairs separated by single spaces, empty for empty input: {0x0A, 0xFF} gives
// "0A FF".
inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// A buffered output stream that records every block it passes on.
class RecordingOutputStream : public QVPS_BufferedOutputStream {
public:
    explicit RecordingOutputStream(uint32_t size) : QVPS_BufferedOutputStream(size) {}
    // Keeps each call as its own string, so tests can see where one block ends and the next
    // begins.
    void WriteBlock_(const uint8_t* bytes, uint32_t n) override {
        blocks.emplace_back(reinterpret_cast<const char*>(bytes), n);
    }
    std::vector<std::string> blocks;
};

// A buffered input stream that hands out a text in pieces of a given size,
// so readers meet window boundaries everywhere.
class ChunkedInputStream : public QVPS_BufferedInputStream {
public:
    ChunkedInputStream(std::string text, uint32_t piece)
        : QVPS_BufferedInputStream(piece), text(std::move(text)), piece(piece) {}
    // Fills the buffer with up to piece bytes from position at and returns false once the text is
    // used up. With 10 bytes and piece 4, it gives 4, 4 and 2 bytes, then false.
    bool FillBuffer() override {
        if (at >= text.size()) return false;
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(piece, text.size() - at));
        std::copy(text.begin() + at, text.begin() + at + n, buffer.data);
        buffer.used = n;
        at += n;
        return true;
    }
    // Reports the whole text length as known, whatever has been read so far.
    uint32_t Size(bool& known) override {
        known = true;
        return static_cast<uint32_t>(text.size());
    }
    // The clone starts again from the beginning of the text, not from the current position.
    QVPS_InputStream* Clone() override { return new ChunkedInputStream(text, piece); }

private:
    std::string text;
    uint32_t piece;
    size_t at = 0;
};

// An output that refuses everything after a number of bytes.
class FailingOutputStream : public QVPS_OutputStream {
public:
    explicit FailingOutputStream(uint32_t limit) : limit(limit) {}
    void PutByte(uint8_t b) override { Write(&b, 1); }
    uint32_t Write(const void*, uint32_t n) override {
        // Throws code 4 when the running total would pass limit. The bytes are only counted, and a
        // refused write adds nothing to written.
        if (written + n > limit) throw QVPSException(4, u"test", u"full");
        written += n;
        return n;
    }
    void Flush() override {}
    uint32_t limit;
    uint32_t written = 0;
};
