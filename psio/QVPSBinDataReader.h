#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "psio/QVPSBinDataIO.h"
#include "psio/QVPSScratchBuffer.h"
#include "psio/QVPS_InputStream.h"
#include "psutil/QVPSAtom.h"
#include "psutil/QVPSAtomMgr.h"
#include "psutil/QVPSHashSet.h"

// {number, atom} of the per-stream atom numbering, keyed by the number.
struct QVPSNumberAtom {
    uint32_t number;
    QVPSAtomRef atom;
};

struct QVPSNumberAtomTraits {
    using Key = uint32_t;
    static uint32_t Hash(const Key& n) { return n; }
    static bool Equal(const QVPSNumberAtom& e, const Key& n) { return e.number == n; }
    static Key KeyOf(const QVPSNumberAtom& e) { return e.number; }
    static QVPSNumberAtom* Create(const Key& n, const QVPSAtomRef& atom) { return new QVPSNumberAtom{n, atom}; }
    static void Assign(QVPSNumberAtom& e, const QVPSAtomRef& atom) { e.atom = atom; }
};

// Reads the typed values written by QVPSBinDataWriter. Everything it reads
// may be hostile: no read allocates beyond the data actually delivered.
// Failures: QVPSException (codes 1-4), QVS::Exception for single-byte reads
// past the end, and the plain integer 0 for a tag with an unusable width.
// After a failure the reader is abandoned.
class QVPSBinDataReader {
public:
    explicit QVPSBinDataReader(QVPS_InputStream& stream);
    ~QVPSBinDataReader();
    QVPSBinDataReader(const QVPSBinDataReader&) = delete;
    QVPSBinDataReader& operator=(const QVPSBinDataReader&) = delete;

    // Raw reads, no tag.
    uint8_t ReadUChar() {
        if (available == 0) EndOfData(kReadUChar);
        uint8_t b = *cursor;
        Consume(1);
        return b;
    }
    int8_t ReadSChar() {
        if (available == 0) EndOfData(kReadSChar);
        int8_t b = static_cast<int8_t>(*cursor);
        Consume(1);
        return b;
    }
    uint8_t PeekUChar() {
        if (available == 0) EndOfData(kPeekUChar);
        return *cursor;
    }
    uint16_t ReadUShort();
    uint32_t ReadULong();
    float ReadFloat();
    double ReadDouble();
    void ReadBytes(void* destination, uint32_t n);
    void SkipBytes(uint32_t n);
    // The field the tag's width code gives; throws the integer 0 for width 8
    // and the invalid codes.
    uint32_t ReadLength(uint8_t tag) {
        switch (tag >> 5) {
            case 0: return 0;
            case 1: return ReadUChar();
            default: return ReadWideLength(tag);
        }
    }

    // Typed reads: each reads its tag first.
    void GetBoolean(bool& out);
    void GetSignedLong(int32_t& out);
    void GetUnsignedLong(uint32_t& out);
    void GetDouble(double& out);
    void GetDate(uint32_t& value, std::u16string& text);
    void GetDateTime(uint32_t& value, std::u16string& text);
    void GetASCIIString(std::string& out);
    void GetBinaryString(std::string& out);
    void GetUnicodeString(std::u16string& out);
    void GetAtom(QVPSAtomRef& out, QVPSAtomMgr& manager);
    void GetDoubleArray2(std::vector<double>& out);
    void GetDoubleArray1(double* out, uint32_t expected);

    // Payload of a Unicode string whose tag was already read.
    uint32_t ReadUnicodeString(uint8_t tag, std::u16string& out);
    void ReadUnicodeStringUTF8(uint8_t tag, std::string& out, uint32_t& units);

    // Skips one whole value of any type.
    void SkipUnknown();

    // Data is left exactly when this is non-zero.
    uint32_t Available() const { return available; }
    uint32_t BytesConsumed() const { return bytesConsumed; }

protected:
    enum ByteRead { kReadUChar, kReadSChar, kPeekUChar };

    void Consume(uint32_t n) {
        cursor += n;
        available -= n;
        bytesConsumed += n;
        if (available == 0) NextWindow();
    }
    void NextWindow();
    [[noreturn]] void EndOfData(ByteRead which);
    [[noreturn]] void TypeError(const char* operation, const char16_t* where);
    template <class T> T ReadFixed();
    uint32_t ReadWideLength(uint8_t tag);
    // The number of `width` bytes (0, 1, 2 or 4) after a tag, read as unsigned
    // or sign-extended; false, with nothing read, for any other width.
    bool ReadSized(uint32_t width, uint32_t& out);
    bool ReadSizedSigned(uint32_t width, int32_t& out);
    template <class Sink> void ForEachPiece(uint32_t n, bool skipping, Sink&& sink);
    // Reads n bytes appended to out in pieces no larger than the data
    // delivered so far, so a hostile length cannot reserve memory.
    void ReadAppend(std::string& out, uint32_t n);
    void ReadUnicodeCounts(uint8_t tag, uint32_t& units, uint32_t& byteCount);
    void ReadUnicodePayload(uint32_t n);
    // Reads a 0x13 payload as UTF-8 bytes for a text-to-value conversion.
    std::string ReadTextValue(uint8_t tag, const char* operation, const char16_t* where);

    uint32_t bytesConsumed = 0;
    QVPS_InputBlock block;
    const uint8_t* cursor = nullptr;
    uint32_t available = 0;
    QVPSHashSet<QVPSNumberAtom, QVPSNumberAtomTraits>* atomNumbers = nullptr;
    // The same numbering as a plain array: references are looked up here.
    std::vector<const QVPSAtom*> atomsByNumber;
    QVPSScratchBuffer scratch;
};
