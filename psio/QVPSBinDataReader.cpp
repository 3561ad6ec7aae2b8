/*
 * Decodes tagged values from a QVPS_InputStream, one window of block at a time. cursor and
 * available mark the unread part of the current window. Consume advances them, counts
 * bytesConsumed and loads the next window as soon as the current one empties, so available is zero
 * only once data runs out. Each Get method reads a tag byte, dispatches on its type bits and reads
 * the fields its width code selects; many also accept a Unicode string carrying the value as text.
 * Atoms are numbered in the order their names arrive, so references resolve only when values are
 * read in the order written.
 */
#include "psio/QVPSBinDataReader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "psutil/QVPSException.h"
#include "psutil/QVPSUTF8.h"
#include "util/Exceptions.h"
#include "util/NumberText.h"
#include "util/Tracer.h"

namespace {

// The width WidthOf reports for the invalid size codes 5-7.
const uint32_t kNoWidth = 0xFFFFFFFFu;

// Ends a read or skip that needs more bytes than the stream has: it traces, then throws code 2
// with the caller's name.
[[noreturn]] void OutOfData(const char* trace, const char16_t* where) {
    QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QVPSBinDataReader", __LINE__, trace);
    throw QVPSException(2, where, u"");
}

// Unicode counts that cannot fit together are code 4: either more units than text bytes, or a
// total shorter than its own count field.
[[noreturn]] void CountsDisagree() {
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSBinDataReader", __LINE__, "QVPSUTF8::FromUTF8; RangeCheck");
    throw QVPSException(4, u"QVPSUTF8::FromUTF8", u"");
}

// The C library's atoi, without its undefined overflow: leading blanks, an
// optional sign, decimal digits up to the first other character; values
// beyond the 32-bit range stop at its ends.
int32_t TextToLong(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits stop adding once v passes 2^31, which is out of range either way, so v stays far
        // inside 64 bits. 2^31 itself is still reached, so "-2147483648" gives INT32_MIN exactly.
        if (v <= 0x80000000LL) v = v * 10 + (text[i] - '0');
    }
    // Example: "99999999999" stops growing just past 2^31 and clamps to INT32_MAX, and "  -42x"
    // gives -42.
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

// Starts on the block's first window; cursor and available are copied from it here, and Consume
// and NextWindow keep them current afterwards.
QVPSBinDataReader::QVPSBinDataReader(QVPS_InputStream& stream) : block(stream, true), scratch(8192) {
    cursor = block.data;
    available = block.length;
}

// The atom number set is created on the first GetAtom, so it may still be null here.
QVPSBinDataReader::~QVPSBinDataReader() { delete atomNumbers; }

// Moves the block past the whole current window and takes the next one. When the block reports
// length zero, available stays zero and later reads reach the end-of-data paths.
void QVPSBinDataReader::NextWindow() {
    block.Advance(block.length, true);
    cursor = block.data;
    available = block.length;
}

// Raises the end-of-data error for the one-byte raw read that ran out, as named by which; only
// those three reads call this.
void QVPSBinDataReader::EndOfData(ByteRead which) {
    switch (which) {
        case kReadUChar:
            QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QVPSBinDataReader", __LINE__,
                             "QVPSBinDataReader::ReadUChar: Unexpected EOF");
            throw QVS::Exception(u"QVPSBinDataReader::ReadUChar: Unexpected EOF");
        case kReadSChar:
            QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QVPSBinDataReader", __LINE__,
                             "QVPSBinDataReader::ReadSChar: Unexpected EOF");
            throw QVS::Exception(u"QVPSBinDataReader::ReadSChar: Unexpected EOF");
        default:
            QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "QVPSBinDataReader", __LINE__,
                             "QVPSBinDataReader::PeekUChar: Unexpected EOF");
            throw QVS::Exception(u"QVPSBinDataReader::PeekUChar: Unexpected EOF");
    }
}

// Code 1 means the tag's type, or for text values its content, is not one this read accepts; the
// operation name goes into the trace.
void QVPSBinDataReader::TypeError(const char* operation, const char16_t* where) {
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSBinDataReader", __LINE__,
                     "QVPSBinDataReader::" << operation << "; TypeCheck");
    throw QVPSException(1, where, u"");
}

// Reads sizeof(T) bytes as a little-endian number whatever the host order. The bytes are copied
// straight from the window when all of them are there; otherwise ReadBytes gathers them across
// windows.
template <class T>
T QVPSBinDataReader::ReadFixed() {
    uint8_t bytes[sizeof(T)];
    if (available >= sizeof(T)) {
        std::memcpy(bytes, cursor, sizeof(T));
        Consume(sizeof(T));
    } else {
        ReadBytes(bytes, sizeof(T));
    }
    uint64_t v = 0;
    // Example for uint16_t: bytes 0x34 0x12 give 0x1234.
    for (uint32_t i = 0; i < sizeof(T); ++i) v |= uint64_t(bytes[i]) << (8 * i);
    return static_cast<T>(v);
}

uint16_t QVPSBinDataReader::ReadUShort() { return ReadFixed<uint16_t>(); }

uint32_t QVPSBinDataReader::ReadULong() { return ReadFixed<uint32_t>(); }

// The four bytes are the float's bit pattern, assembled as an integer and then reinterpreted, so
// no numeric conversion takes place.
float QVPSBinDataReader::ReadFloat() {
    uint32_t bits = ReadFixed<uint32_t>();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The same as ReadFloat for the eight bytes of a double's bit pattern.
double QVPSBinDataReader::ReadDouble() {
    uint64_t bits = ReadFixed<uint64_t>();
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Hands the next n bytes to sink window by window; the data running out is
// code 2 (for reads and skips alike, under their own names).
template <class Sink>
void QVPSBinDataReader::ForEachPiece(uint32_t n, bool skipping, Sink&& sink) {
    // Example: n = 10 with 4 bytes left in the window hands 4 bytes to sink, Consume loads the
    // next window, and the other 6 follow. Each piece pointer is valid only until that Consume.
    while (n > 0) {
        if (available == 0) {
            if (skipping) {
                // OutOfData never returns, so skips throw with the skip message and never reach
                // the read message below.
                OutOfData("QVPSBinDataReader::SkipBytes; Out of data", u"QVPSBinDataReader::SkipBytes; Out of data");
            }
            OutOfData("QVPSBinDataReader::ReadBytes; Out of data", u"QVPSBinDataReader::ReadBytes; Out of data");
        }
        uint32_t c = n < available ? n : available;
        sink(cursor, c);
        n -= c;
        Consume(c);
    }
}

// destination must hold n bytes; if the stream ends first, code 2 is thrown after the bytes that
// were there have been copied.
void QVPSBinDataReader::ReadBytes(void* destination, uint32_t n) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    ForEachPiece(n, false, [&](const uint8_t* piece, uint32_t c) {
        std::memcpy(out, piece, c);
        out += c;
    });
}

// Skipping still walks every window, since bytes past the current window can only be reached
// through Consume.
void QVPSBinDataReader::SkipBytes(uint32_t n) {
    ForEachPiece(n, true, [](const uint8_t*, uint32_t) {});
}

void QVPSBinDataReader::ReadAppend(std::string& out, uint32_t n) {
    ForEachPiece(n, false, [&](const uint8_t* piece, uint32_t c) {
        out.append(reinterpret_cast<const char*>(piece), c);
    });
}

bool QVPSBinDataReader::ReadSized(uint32_t width, uint32_t& out) {
    switch (width) {
        case 0: out = 0; return true;
        case 1: out = ReadUChar(); return true;
        case 2: out = ReadUShort(); return true;
        case 4: out = ReadULong(); return true;
        // Width 8 and the invalid codes end up here with nothing read, so each caller chooses its
        // own error.
        default: return false;
    }
}

bool QVPSBinDataReader::ReadSizedSigned(uint32_t width, int32_t& out) {
    uint32_t raw = 0;
    if (!ReadSized(width, raw)) return false;
    // Sign-extends from the field's width: width 2 with raw 0xFF38 gives -200, and width 1 with
    // 0x80 gives -128. Widths 0 and 4 keep raw as it is.
    out = width == 1 ? static_cast<int8_t>(raw) : width == 2 ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
    return true;
}

// ReadLength uses this for size codes 2 and above. Codes 2 and 3 (widths 2 and 4) read their
// field; for width 8 and codes 5-7 ReadSized refuses, and the plain integer 0 is thrown.
uint32_t QVPSBinDataReader::ReadWideLength(uint8_t tag) {
    uint32_t length = 0;
    if (ReadSized(QVPSBinDataIO::WidthOf(tag), length)) return length;
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSBinDataReader", __LINE__, "QVPSBinDataReader::ReadLength");
    throw 0;
}

// The two counts of a Unicode string come from outside: the total must cover
// the unit count field, and every unit takes at least one text byte.
void QVPSBinDataReader::ReadUnicodeCounts(uint8_t tag, uint32_t& units, uint32_t& byteCount) {
    // A total of zero is the bare tag the writer emits for an empty string; no unit count field
    // follows it.
    uint32_t total = ReadLength(tag);
    if (total == 0) {
        units = 0;
        byteCount = 0;
        return;
    }
    uint32_t width = QVPSBinDataIO::WidthOf(tag);
    // The unit count is stored in the same width as the total.
    units = ReadLength(tag);
    // The total includes the unit count field, so a shorter total would make byteCount wrap below
    // zero.
    if (total < width) CountsDisagree();
    // Example: width 1, total 6 and units 4 give 5 text bytes, and 4 units from 5 bytes passes the
    // check below.
    byteCount = total - width;
    if (units > byteCount) CountsDisagree();
}

// Reads n text bytes into scratch, growing it only with the data delivered.
void QVPSBinDataReader::ReadUnicodePayload(uint32_t n) {
    // Every call reuses scratch; afterwards only its first n bytes are meaningful.
    scratch.used = 0;
    uint32_t got = 0;
    ForEachPiece(n, false, [&](const uint8_t* piece, uint32_t c) {
        // Growth doubles the capacity, but never below what this piece needs and never above n.
        // Example: with capacity 8192, n = 20000 and 4096-byte windows, the third piece asks for
        // 16384 and the fifth for 20000.
        if (got + c > scratch.capacity) {
            uint64_t doubled = uint64_t(scratch.capacity) * 2;
            uint64_t want = doubled > got + c ? doubled : got + c;
            if (want > n) want = n;
            uint8_t* grown = QVPSScratchBuffer::Allocate(want);
            // Allocate reports failure as null, which is turned into std::bad_alloc.
            if (grown == nullptr) throw std::bad_alloc();
            // Only the got bytes already filled are carried over before scratch takes the new
            // block.
            if (got > 0) std::memcpy(grown, scratch.data, got);
            scratch.Adopt(grown, got, static_cast<uint32_t>(want));
        }
        std::memcpy(scratch.data + got, piece, c);
        got += c;
    });
    scratch.used = n;
}

uint32_t QVPSBinDataReader::ReadUnicodeString(uint8_t tag, std::u16string& out) {
    // Most strings are short: one-byte counts, the whole record inside the
    // window with more after it, so nothing needs the next window.
    if ((tag >> 5) == 1 && available >= 2) {
        // With one-byte counts, cursor[0] is the total and cursor[1] the unit count, so the record
        // after the tag is total + 1 bytes long.
        const uint32_t total = cursor[0];
        // A total of zero is the bare empty-string tag and takes the general path. available >
        // total + 1 means the whole record is in this window with at least one byte after it.
        if (total > 0 && available > total + 1) {
            const uint32_t units = cursor[1];
            // The one-byte unit count field is part of the total. Example: 06 04 followed by 5
            // text bytes gives units 4, byteCount 5 and Consume(7).
            const uint32_t byteCount = total - 1;
            if (units > byteCount) CountsDisagree();
            out.resize(units);
            // byteCount is zero only when total is 1, and units is then zero as well, so out is
            // just emptied.
            if (byteCount > 0) {
                QVPSUTF8::FromUTF8(reinterpret_cast<const char*>(cursor + 2), byteCount,
                                   units == 0 ? nullptr : &out[0], units);
            }
            Consume(total + 1);
            return units;
        }
    }
    uint32_t units;
    uint32_t byteCount;
    ReadUnicodeCounts(tag, units, byteCount);
    // No text bytes means units is zero too (ReadUnicodeCounts checks this), so out becomes empty.
    if (byteCount == 0) {
        out.resize(units);
        return 0;
    }
    // The counts come from outside: size the text only once its bytes are in
    // hand, so a damaged count cannot make us allocate gigabytes up front.
    const uint8_t* text;
    // Text lying wholly in the current window is converted in place; otherwise it is first
    // gathered into scratch.
    bool inWindow = byteCount <= available;
    if (inWindow) {
        text = cursor;
    } else {
        ReadUnicodePayload(byteCount);
        text = scratch.data;
    }
    out.resize(units);
    char16_t* destination = units == 0 ? nullptr : &out[0];
    QVPSUTF8::FromUTF8(reinterpret_cast<const char*>(text), byteCount, destination, units);
    // Consume comes after the conversion because reaching the window's end makes it move the block
    // on, while text still points into the window.
    if (inWindow) Consume(byteCount);
    return units;
}

// Hands over the text as its UTF-8 bytes, unconverted, along with the unit count the record
// states. out is cleared after the counts are read, so an empty record leaves it empty.
void QVPSBinDataReader::ReadUnicodeStringUTF8(uint8_t tag, std::string& out, uint32_t& units) {
    uint32_t byteCount;
    ReadUnicodeCounts(tag, units, byteCount);
    out.clear();
    if (byteCount == 0) return;
    ReadAppend(out, byteCount);
}

// Text-to-value conversions never see an empty string: an empty or zero-length record is code 1.
std::string QVPSBinDataReader::ReadTextValue(uint8_t tag, const char* operation, const char16_t* where) {
    std::string text;
    uint32_t units;
    ReadUnicodeStringUTF8(tag, text, units);
    if (text.empty()) TypeError(operation, where);
    return text;
}

// Accepts a Boolean record, whose single payload byte is read whatever its width code and counts
// as true when non-zero. Also accepts a Unicode string spelled exactly true or false; anything
// else is code 1.
void QVPSBinDataReader::GetBoolean(bool& out) {
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kBoolean:
            out = ReadUChar() != 0;
            return;
        case QVPSBinDataIO::kUnicodeString: {
            std::string text = ReadTextValue(tag, "GetBoolean", u"QVPSBinDataReader::GetBoolean");
            if (text == "true") {
                out = true;
            } else if (text == "false") {
                out = false;
            } else {
                TypeError("GetBoolean", u"QVPSBinDataReader::GetBoolean");
            }
            return;
        }
        default:
            TypeError("GetBoolean", u"QVPSBinDataReader::GetBoolean");
    }
}

void QVPSBinDataReader::GetSignedLong(int32_t& out) {
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kSignedLong:
            // Width 8 and the invalid codes are type errors. TypeError never returns, so control
            // cannot fall through into the text case.
            if (ReadSizedSigned(QVPSBinDataIO::WidthOf(tag), out)) return;
            TypeError("GetSignedLong", u"QVPSBinDataReader::GetSignedLong");
        case QVPSBinDataIO::kUnicodeString:
            // TextToLong parses the text leniently: "  -42x" gives -42.
            out = TextToLong(ReadTextValue(tag, "GetSignedLong", u"QVPSBinDataReader::GetSignedLong"));
            return;
        default:
            TypeError("GetSignedLong", u"QVPSBinDataReader::GetSignedLong");
    }
}

void QVPSBinDataReader::GetUnsignedLong(uint32_t& out) {
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kUnsignedLong:
            if (ReadSized(QVPSBinDataIO::WidthOf(tag), out)) return;
            TypeError("GetUnsignedLong", u"QVPSBinDataReader::GetUnsignedLong");
        case QVPSBinDataIO::kUnicodeString:
            // Text goes through the signed parse and is then reinterpreted: "-1" gives 0xFFFFFFFF,
            // and any text above 2147483647 stops at that value.
            out = static_cast<uint32_t>(
                TextToLong(ReadTextValue(tag, "GetUnsignedLong", u"QVPSBinDataReader::GetUnsignedLong")));
            return;
        default:
            TypeError("GetUnsignedLong", u"QVPSBinDataReader::GetUnsignedLong");
    }
}

void QVPSBinDataReader::GetDouble(double& out) {
    uint8_t tag = ReadUChar();
    uint32_t width = QVPSBinDataIO::WidthOf(tag);
    switch (QVPSBinDataIO::TypeOf(tag)) {
        // Integers arrive as signed longs because the writer stores integral doubles that way.
        case QVPSBinDataIO::kSignedLong: {
            int32_t whole = 0;
            if (!ReadSizedSigned(width, whole)) TypeError("GetDouble", u"QVPSBinDataReader::GetDouble");
            out = whole;
            return;
        }
        case QVPSBinDataIO::kReal:
            switch (width) {
                // Width 0 is the zero real, and widths 4 and 8 are float and double bit patterns.
                // Any other width is code 1 and cannot fall into the text case, since TypeError
                // never returns.
                case 0: out = 0.0; return;
                case 4: out = ReadFloat(); return;
                case 8: out = ReadDouble(); return;
                default: TypeError("GetDouble", u"QVPSBinDataReader::GetDouble");
            }
        case QVPSBinDataIO::kUnicodeString: {
            std::string text = ReadTextValue(tag, "GetDouble", u"QVPSBinDataReader::GetDouble");
            out = QVS::parseDouble(text.c_str());
            return;
        }
        default:
            TypeError("GetDouble", u"QVPSBinDataReader::GetDouble");
    }
}

// Fills value for a Date record or text for a Unicode string. The other output is left untouched,
// and nothing reports which one was set.
void QVPSBinDataReader::GetDate(uint32_t& value, std::u16string& text) {
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kDate: value = ReadULong(); return;
        case QVPSBinDataIO::kUnicodeString: ReadUnicodeString(tag, text); return;
        default: TypeError("GetDate", u"QVPSBinDataReader::GetDate");
    }
}

// Works like GetDate, for DateTime records.
void QVPSBinDataReader::GetDateTime(uint32_t& value, std::u16string& text) {
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kDateTime: value = ReadULong(); return;
        case QVPSBinDataIO::kUnicodeString: ReadUnicodeString(tag, text); return;
        default: TypeError("GetDateTime", u"QVPSBinDataReader::GetDateTime");
    }
}

// ASCII records are copied byte for byte. Unicode records arrive as their raw UTF-8 bytes, so out
// may hold non-ASCII bytes.
void QVPSBinDataReader::GetASCIIString(std::string& out) {
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kASCIIString: {
            uint32_t n = ReadLength(tag);
            if (n == 0) return;
            out.clear();
            ReadAppend(out, n);
            return;
        }
        case QVPSBinDataIO::kUnicodeString: {
            uint32_t units;
            ReadUnicodeStringUTF8(tag, out, units);
            return;
        }
        default:
            TypeError("GetASCIIString", u"QVPSBinDataReader::GetASCIIString");
    }
}

// Only a binary string record is accepted; its bytes are appended to out in window-sized pieces.
void QVPSBinDataReader::GetBinaryString(std::string& out) {
    uint8_t tag = ReadUChar();
    if (QVPSBinDataIO::TypeOf(tag) != QVPSBinDataIO::kBinaryString) {
        TypeError("GetBinaryString", u"QVPSBinDataReader::GetBinaryString");
    }
    uint32_t n = ReadLength(tag);
    if (n == 0) return;
    out.clear();
    ReadAppend(out, n);
}

// Accepts Unicode text only; no other type converts to it.
void QVPSBinDataReader::GetUnicodeString(std::u16string& out) {
    uint8_t tag = ReadUChar();
    if (QVPSBinDataIO::TypeOf(tag) != QVPSBinDataIO::kUnicodeString) {
        TypeError("GetUnicodeString", u"QVPSBinDataReader::GetUnicodeString");
    }
    ReadUnicodeString(tag, out);
}

void QVPSBinDataReader::GetAtom(QVPSAtomRef& out, QVPSAtomMgr& manager) {
    // The number set is created on first use and kept for the reader's life, since later records
    // may refer back to any atom named so far.
    if (atomNumbers == nullptr) atomNumbers = new QVPSHashSet<QVPSNumberAtom, QVPSNumberAtomTraits>(20);
    uint8_t tag = ReadUChar();
    switch (QVPSBinDataIO::TypeOf(tag)) {
        case QVPSBinDataIO::kAtom: {
            uint32_t n = ReadLength(tag);
            // An empty atom is a bare tag: it gets no number and leaves out empty. The writer does
            // not number empty atoms either, so both sides stay in step.
            if (n == 0) {
                out = QVPSAtomRef();
                return;
            }
            // Interned by its characters: a writer may have spelled them in
            // standard UTF-8, and the same name must be the same atom
            // however the bytes came.
            QVPSAtomRef atom;
            // Names of up to 256 bytes go through a stack buffer; longer names grow only with the
            // data actually read.
            if (n <= 256) {
                char name[256];
                ReadBytes(name, n);
                atom = manager.FromUTF8String(name, n);
            } else {
                std::string name;
                ReadAppend(name, n);
                atom = manager.FromUTF8String(name.data(), n);
            }
            // The next number is the count of atoms named so far, the same sequence the writer
            // assigns. A refused insert is code 0.
            if (!atomNumbers->Set(atomNumbers->GetCount(), atom)) {
                throw QVPSException(0, u"QVPSBinDataReader::GetAtom", u"");
            }
            atomsByNumber.push_back(atom.Get());
            out = atom;
            return;
        }
        case QVPSBinDataIO::kAtomRef: {
            uint32_t k = ReadLength(tag);
            // A reference must name an atom already read; anything else is code 3.
            if (k >= atomsByNumber.size()) {
                QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSBinDataReader", __LINE__,
                                 "QVPSBinDataReader::GetAtom; TypeCheck");
                throw QVPSException(3, u"QVPSBinDataReader::GetAtom", u"");
            }
            out = QVPSAtomRef(atomsByNumber[k]);
            return;
        }
        // An atom spelled as Unicode text is interned but not numbered, so no later reference can
        // point at it.
        case QVPSBinDataIO::kUnicodeString: {
            std::u16string text;
            ReadUnicodeString(tag, text);
            out = manager.FromWideString(text);
            return;
        }
        default:
            TypeError("GetAtom", u"QVPSBinDataReader::GetAtom");
    }
}

void QVPSBinDataReader::GetDoubleArray2(std::vector<double>& out) {
    uint8_t tag = ReadUChar();
    // The count is read before the type is checked, so a bad width code throws the integer 0 even
    // when the tag is not a list.
    uint32_t n = ReadLength(tag);
    if (QVPSBinDataIO::TypeOf(tag) != QVPSBinDataIO::kRealList) {
        TypeError("GetDoubleArray2", u"QVPSBinDataReader::GetDoubleArray2");
    }
    // The count is not trusted for sizing: each value takes at least a byte,
    // so the array grows only with values actually read.
    out.clear();
    out.reserve(n < 1024 ? n : 1024);
    // Each element may use any form GetDouble accepts, so elements can differ in size. Example: n
    // = 5000 reserves 1024 slots, and the vector grows past that only as values arrive.
    for (uint32_t i = 0; i < n; ++i) {
        double v;
        GetDouble(v);
        out.push_back(v);
    }
}

// out must hold expected doubles. A count other than expected is code 4 and is checked before any
// element is read.
void QVPSBinDataReader::GetDoubleArray1(double* out, uint32_t expected) {
    uint8_t tag = ReadUChar();
    uint32_t n = ReadLength(tag);
    if (QVPSBinDataIO::TypeOf(tag) != QVPSBinDataIO::kRealList) {
        TypeError("GetDoubleArray1", u"QVPSBinDataReader::GetDoubleArray1");
    }
    if (n != expected) {
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QVPSBinDataReader", __LINE__,
                         "QVPSBinDataReader::GetDoubleArray1; RangeCheckError");
        throw QVPSException(4, u"QVPSBinDataReader::GetDoubleArray1", u"");
    }
    for (uint32_t i = 0; i < expected; ++i) GetDouble(out[i]);
}

void QVPSBinDataReader::SkipUnknown() {
    // Lists may nest; counting the values still to skip instead of recursing
    // keeps hostile nesting from exhausting the stack.
    uint64_t pending = 1;
    while (pending > 0) {
        --pending;
        uint8_t tag = ReadUChar();
        uint8_t type = QVPSBinDataIO::TypeOf(tag);
        // A real list adds its element count to the values still owed, and the 64-bit pending
        // cannot wrap even over many lists. Example: a list of 2 whose first element is a list of
        // 3 takes pending from 1 to 2, then to 4, then down through four plain values.
        if (type == QVPSBinDataIO::kRealList) {
            pending += ReadLength(tag);
        } else if (type < 0x10) {
            uint32_t width = QVPSBinDataIO::WidthOf(tag);
            if (width == kNoWidth) ReadLength(tag);  // throws as for any bad width
            SkipBytes(width);
        } else {
            // String and atom types from 0x10 up carry a length followed by that many bytes.
            SkipBytes(ReadLength(tag));
        }
    }
}
