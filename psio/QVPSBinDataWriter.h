#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "psio/QVPSBinDataIO.h"
#include "psio/QVPSScratchBuffer.h"
#include "psio/QVPS_BufferedOutputStream.h"
#include "psio/QVPS_OutputStream.h"
#include "psutil/QVPSAtom.h"
#include "psutil/QVPSHashSet.h"

// {atom, number} of the per-stream atom numbering, keyed by the atom's id.
struct QVPSAtomNumber {
    QVPSAtomRef atom;
    uint32_t number;
};

struct QVPSAtomNumberTraits {
    using Key = uint32_t;  // the atom's id
    static uint32_t Hash(const Key& id) { return id; }
    static bool Equal(const QVPSAtomNumber& e, const Key& id) { return e.atom.GetId() == id; }
    static Key KeyOf(const QVPSAtomNumber& e) { return e.atom.GetId(); }
};

// Writes typed values behind a tag byte to an output stream (not owned,
// neither flushed nor deleted). One writer writes one stream: atoms are
// numbered from 0 in order of first appearance.
class QVPSBinDataWriter {
public:
    explicit QVPSBinDataWriter(QVPS_OutputStream& output);
    ~QVPSBinDataWriter();
    QVPSBinDataWriter(const QVPSBinDataWriter&) = delete;
    QVPSBinDataWriter& operator=(const QVPSBinDataWriter&) = delete;

    // The magic's bytes, then the version bytes 2 and 0.
    void WriteHeader(const std::string& magic);
    // width 0 writes nothing; 1, 2, 4 the low bytes of value; else code 4.
    void WriteBDLen(uint32_t width, uint32_t value);
    uint32_t PutTypeAndLength(uint8_t type, uint32_t n);

    void PutSignedLong(int32_t v);
    void PutDouble(double x);
    void PutDoubleArray(const double* values, uint32_t n);
    void PutBoolean(bool b);
    void PutDate(uint32_t v);
    void PutDateTime(uint32_t v);
    void PutASCIIString(const char* bytes, uint32_t n);
    void PutASCIIString(const std::string& s) { PutASCIIString(s.data(), CheckedSize(s.size())); }
    void PutBinaryString(const void* bytes, uint32_t n);
    void PutBinaryString(const std::string& s) { PutBinaryString(s.data(), CheckedSize(s.size())); }
    void PutUnicodeString(const char16_t* units, uint32_t n);
    void PutUnicodeString(const std::u16string& s) { PutUnicodeString(s.data(), CheckedSize(s.size())); }
    void PutAtom(const QVPSAtomRef& atom);

    QVPS_OutputStream* GetOutput() const { return output; }

protected:
    // A derived writer may send everything after the header elsewhere.
    void SetOutput(QVPS_OutputStream* stream);

    QVPS_OutputStream* output;

private:
    // Values are a few bytes each: into a buffered stream's buffer directly.
    void Put(const void* bytes, uint32_t n) {
        if (buffered != nullptr)
            buffered->WriteInline(bytes, n);
        else
            output->Write(bytes, n);
    }

    // Lengths travel as 32-bit values; a longer string is refused (code 4).
    static uint32_t CheckedSize(size_t n);
    void PutStringValue(uint8_t type, const void* bytes, uint32_t n);

    QVPSHashSet<QVPSAtomNumber, QVPSAtomNumberTraits>* atomNumbers = nullptr;
    // The same numbering as number + 1 by atom id, for ids below a limit
    // (0 = not numbered): names repeat on every element, and this lookup
    // needs no hashing.
    std::vector<uint32_t> numberById;
    QVPSScratchBuffer scratch;
    QVPS_BufferedOutputStream* buffered = nullptr;   // output, when it is one
};
