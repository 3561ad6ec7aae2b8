#pragma once

#include <cstdint>
#include <string>

class QVPS_InputStream;
class QVPS_OutputStream;

// A window of a stream's bytes lent to a reader. A length of 0 means the
// stream is at the end of its data.
class QVPS_InputBlock {
public:
    QVPS_InputBlock(QVPS_InputStream& stream, bool attach);
    // Detaches; never throws.
    ~QVPS_InputBlock();
    QVPS_InputBlock(const QVPS_InputBlock&) = delete;
    QVPS_InputBlock& operator=(const QVPS_InputBlock&) = delete;

    // Gives `consumed` bytes back to the stream (0: none), then borrows the
    // next window when reattach is set.
    void Advance(uint32_t consumed, bool reattach);

    // Tests whether the current window starts with magic and holds more bytes
    // than it; if so consumes the magic and the two version bytes after it
    // (never beyond the window) and re-attaches. versionIs2 tells whether
    // the byte after the magic is 2.
    void MatchHeader(const std::string& magic, bool& matched, bool& versionIs2);

    QVPS_InputStream* stream;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Byte input stream with the block protocol: Attach lends one window at a
// time, Release gives it back with the number of bytes used.
class QVPS_InputStream {
public:
    explicit QVPS_InputStream(const std::u16string& name = std::u16string());
    virtual ~QVPS_InputStream();
    QVPS_InputStream(const QVPS_InputStream&) = delete;
    QVPS_InputStream& operator=(const QVPS_InputStream&) = delete;

    virtual uint32_t Read(void* destination, uint32_t n);
    virtual uint32_t CopyTo(QVPS_OutputStream& output, uint32_t n);
    virtual uint32_t CopyAll(QVPS_OutputStream& output);
    virtual bool CanSeek();
    virtual void SeekBegin(uint32_t position);
    virtual void SeekCur(int32_t offset);
    virtual void SeekEnd(int32_t offset);
    virtual uint32_t CurPos();
    virtual uint32_t Size(bool& known) = 0;
    virtual void Rewind();
    virtual void SeekToEnd();
    virtual void Skip(uint32_t n);
    // A new stream (owned by the caller) reading the same bytes from the
    // beginning of this stream's range, independently of this one.
    virtual QVPS_InputStream* Clone() = 0;
    virtual QVPS_InputStream* SubStream(uint32_t offset, uint32_t length);
    virtual void Reset() = 0;
    virtual void Attach(QVPS_InputBlock& block) = 0;
    virtual void Detach(QVPS_InputBlock& block);
    virtual void Release(QVPS_InputBlock& block, uint32_t consumed) = 0;

    const std::u16string& GetName() const { return name; }

protected:
    std::u16string name;
    QVPS_InputBlock* attached = nullptr;
};
