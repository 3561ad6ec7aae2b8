/*
 * Encodes values as tag bytes followed by little-endian fields, in the layout QVPSBinDataReader
 * decodes. Each number or length gets the narrowest width that holds it. Unicode text is first
 * converted into scratch so its byte count can be written ahead of it. Atoms are numbered in the
 * order their names are first written, and numberById and the atomNumbers set remember each
 * number, so later writes of the same atom emit only a reference. The reader rebuilds those
 * numbers only if it reads values in the same order.
 */
#include "psio/QVPSBinDataWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "psutil/QVPSException.h"
#include "psutil/QVPSUTF8.h"
#include "util/Tracer.h"

namespace {

// Atom ids below this are numbered through an array as well (at most a
// quarter megabyte per writer).
const uint32_t kNumberByIdLimit = 65536;

// Writes the low width bytes of v, least significant first, and returns width so callers can add
// it to the tag's one byte.
inline uint32_t PutLE(uint8_t* out, uint64_t v, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
    return width;
}

// x truncated toward zero; values outside the signed 32-bit range and NaN
// give the smallest value, as the stored encoding expects.
inline int32_t TruncateToLong(double x) {
    // The negated range test also catches NaN, for which every comparison is false.
    if (!(x >= -2147483648.0 && x < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Lengths the format cannot carry are refused with code 4.
[[noreturn]] void LengthRefused() {
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSBinDataWriter", __LINE__, "QVPSBinDataWriter::WriteBDLen; RangeCheckError");
    throw QVPSException(4, u"QVPSBinDataWriter::WriteBDLen", u"");
}

}  // namespace

// SetOutput is called as well, so buffered is derived from the same stream.
QVPSBinDataWriter::QVPSBinDataWriter(QVPS_OutputStream& output) : output(&output), scratch(8192) {
    SetOutput(&output);
}

void QVPSBinDataWriter::SetOutput(QVPS_OutputStream* stream) {
    output = stream;
    // buffered is null when stream is not a QVPS_BufferedOutputStream.
    buffered = dynamic_cast<QVPS_BufferedOutputStream*>(stream);
}

QVPSBinDataWriter::~QVPSBinDataWriter() { delete atomNumbers; }

uint32_t QVPSBinDataWriter::CheckedSize(size_t n) {
    // A size above 32 bits cannot be stored in a length field and is refused with code 4.
    if (n > 0xFFFFFFFFu) LengthRefused();
    return static_cast<uint32_t>(n);
}

void QVPSBinDataWriter::WriteHeader(const std::string& magic) {
    Put(magic.data(), CheckedSize(magic.size()));
    // The magic bytes are followed by the two bytes 2 and 0.
    const uint8_t version[2] = {2, 0};
    Put(version, 2);
}

// Width 0 writes nothing, widths 1, 2 and 4 write value little-endian, and any other width is code
// 4.
void QVPSBinDataWriter::WriteBDLen(uint32_t width, uint32_t value) {
    if (width == 0) return;
    if (width != 1 && width != 2 && width != 4) LengthRefused();
    uint8_t out[4];
    Put(out, PutLE(out, value, width));
}

uint32_t QVPSBinDataWriter::PutTypeAndLength(uint8_t type, uint32_t n) {
    // Example: n = 300 gives width 2, the tag type | 0x40, then the bytes 0x2C 0x01. n = 0 writes
    // the tag alone.
    uint32_t w = QVPSBinDataIO::LengthSize(n);
    uint8_t out[5];
    out[0] = QVPSBinDataIO::MakeTag(type, w);
    Put(out, 1 + PutLE(out + 1, n, w));
    return w;
}

void QVPSBinDataWriter::PutSignedLong(int32_t v) {
    uint8_t out[5];
    // Example: -200 needs width 2, giving tag 0x43 and the bytes 0x38 0xFF, which the reader
    // sign-extends back to -200.
    uint32_t w = v == 0 ? 0 : (v >= -128 && v <= 127) ? 1 : (v >= -32768 && v <= 32767) ? 2 : 4;
    out[0] = QVPSBinDataIO::MakeTag(QVPSBinDataIO::kSignedLong, w);
    Put(out, 1 + PutLE(out + 1, static_cast<uint32_t>(v), w));
}

void QVPSBinDataWriter::PutDouble(double x) {
    int32_t i = TruncateToLong(x);
    // Integral values in the 32-bit range are written as signed longs; for example, 3.0 becomes
    // tag 0x23 and byte 3.
    if (x - i == 0) {
        PutSignedLong(i);
        return;
    }
    uint8_t out[9];
    // Beyond the float range (and for infinities and NaN) only the double
    // form is exact; converting such a value to float is not even defined.
    bool fitsFloat = std::isfinite(x) && std::fabs(x) <= std::numeric_limits<float>::max();
    float f = fitsFloat ? static_cast<float>(x) : 0.0f;
    // A value the float holds exactly, such as 0.5, takes 4 bytes (tag 0x64); one it does not,
    // such as 0.1, takes 8 bytes (tag 0x84).
    if (!fitsFloat || !(x - static_cast<double>(f) == 0)) {
        uint64_t bits;
        std::memcpy(&bits, &x, 8);
        out[0] = QVPSBinDataIO::MakeTag(QVPSBinDataIO::kReal, 8);
        Put(out, 1 + PutLE(out + 1, bits, 8));
        return;
    }
    int32_t fi = TruncateToLong(f);
    if (static_cast<double>(f) - fi == 0) {
        PutSignedLong(fi);
        return;
    }
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    out[0] = QVPSBinDataIO::MakeTag(QVPSBinDataIO::kReal, 4);
    Put(out, 1 + PutLE(out + 1, bits, 4));
}

void QVPSBinDataWriter::PutDoubleArray(const double* values, uint32_t n) {
    // Each element picks its own form through PutDouble, so elements can differ in size.
    PutTypeAndLength(QVPSBinDataIO::kRealList, n);
    for (uint32_t i = 0; i < n; ++i) PutDouble(values[i]);
}

void QVPSBinDataWriter::PutBoolean(bool b) {
    // 0x21 is the Boolean type with width code 1: one payload byte, 1 or 0.
    const uint8_t out[2] = {0x21, static_cast<uint8_t>(b ? 1 : 0)};
    Put(out, 2);
}

void QVPSBinDataWriter::PutDate(uint32_t v) {
    // 0x65 is the Date type with width code 4, and the value follows in four bytes.
    uint8_t out[5] = {0x65};
    Put(out, 1 + PutLE(out + 1, v, 4));
}

void QVPSBinDataWriter::PutDateTime(uint32_t v) {
    // 0x66 is the DateTime type with width code 4.
    uint8_t out[5] = {0x66};
    Put(out, 1 + PutLE(out + 1, v, 4));
}

void QVPSBinDataWriter::PutStringValue(uint8_t type, const void* bytes, uint32_t n) {
    PutTypeAndLength(type, n);
    if (n > 0) Put(bytes, n);
}

void QVPSBinDataWriter::PutASCIIString(const char* bytes, uint32_t n) {
    PutStringValue(QVPSBinDataIO::kASCIIString, bytes, n);
}

void QVPSBinDataWriter::PutBinaryString(const void* bytes, uint32_t n) {
    PutStringValue(QVPSBinDataIO::kBinaryString, bytes, n);
}

void QVPSBinDataWriter::PutUnicodeString(const char16_t* units, uint32_t n) {
    // An empty string is the bare tag with width code 0, which the reader takes as total 0.
    if (n == 0) {
        const uint8_t tag = QVPSBinDataIO::kUnicodeString;
        Put(&tag, 1);
        return;
    }
    // 3 x n bytes of scratch and the total B + W must fit in 32 bits.
    if (n > 0xFFFFFFFFu / 3) LengthRefused();
    if (!scratch.Reserve(3 * n)) throw std::bad_alloc();
    uint32_t B = QVPSUTF8::ToUTF8(units, n, reinterpret_cast<char*>(scratch.data));
    if (B > 0xFFFFFFFFu - 4) LengthRefused();
    // W is chosen for B + 4 so that the total B + W fits in W bytes. The unit count n shares that
    // width, and the reader rejects records whose n exceeds B. Example: B = 10 and n = 5 give W =
    // 1, total 11, units 5.
    uint32_t W = QVPSBinDataIO::LengthSize(B + 4);
    uint8_t out[9];
    out[0] = QVPSBinDataIO::MakeTag(QVPSBinDataIO::kUnicodeString, W);
    uint32_t k = 1 + PutLE(out + 1, B + W, W);
    k += PutLE(out + k, n, W);
    Put(out, k);
    Put(scratch.data, B);
}

void QVPSBinDataWriter::PutAtom(const QVPSAtomRef& atom) {
    if (atomNumbers == nullptr) atomNumbers = new QVPSHashSet<QVPSAtomNumber, QVPSAtomNumberTraits>(20);
    if (atom.IsEmpty()) {
        const uint8_t tag = QVPSBinDataIO::kAtom;
        Put(&tag, 1);
        return;
    }
    const uint32_t id = atom.GetId();
    // numberById holds number + 1, so 0 means the atom has not been written yet.
    uint32_t known = id < numberById.size() ? numberById[id] : 0;
    // Ids at or above the limit never go into numberById and are looked up in the set instead.
    if (known == 0 && id >= kNumberByIdLimit) {
        if (const QVPSAtomNumber* entry = atomNumbers->Find(id)) known = entry->number + 1;
    }
    if (known != 0) {
        // Example: the atom numbered 3 becomes tag 0x27 and byte 3, and number 0 is the tag 0x07
        // alone.
        uint32_t k = known - 1;
        uint32_t w = QVPSBinDataIO::LengthSize(k);
        uint8_t out[5];
        out[0] = QVPSBinDataIO::MakeTag(QVPSBinDataIO::kAtomRef, w);
        Put(out, 1 + PutLE(out + 1, k, w));
        return;
    }
    // Room first: once numbered, an atom below the limit must be found here.
    if (id < kNumberByIdLimit && id >= numberById.size()) numberById.resize(id + 1, 0);
    const std::string& name = atom.GetName();
    PutStringValue(QVPSBinDataIO::kAtom, name.data(), CheckedSize(name.size()));
    // The new number is the count of atoms written so far, matching the reader's order. A refused
    // insert frees the entry and is code 0.
    QVPSAtomNumber* entry = new QVPSAtomNumber{atom, atomNumbers->GetCount()};
    if (!atomNumbers->Insert(entry)) {
        delete entry;
        throw QVPSException(0, u"QVPSBinDataWriter::PutAtom", u"");
    }
    // Stored as number + 1 so that 0 stays free for unknown ids.
    if (id < kNumberByIdLimit) numberById[id] = entry->number + 1;
}
