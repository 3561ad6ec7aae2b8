/*
 * Holds a byte string and moves it between three forms: the text form "<declared length>
 * <Base64>", the binary Quorin string, and typed comparison. ParseText sizes the value from the
 * declared length, charging any part the Base64 cannot fill to the document budget, then decodes
 * into the zero-filled buffer. The binary form is read and written as a whole string, with no
 * length check or decoding.
 */
#include "xml/inc/XMLPD_Binary.h"

#include <climits>

#include "psutil/QVPSAtom.h"
#include "util/Tracer.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/Base64Decoder.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLDocumentBudget.h"
#include "xml/inc/QV_XMLWriter.h"

const QVPSAtom* XMLPD_Binary::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Binary");
    return atom;
}

const QVPSAtom* XMLPD_Binary::GetType() const { return TypeAtom(); }

void XMLPD_Binary::WriteText(QV_XMLWriter& writer) const
{
    // writeBinaryValue takes an int length, so a value over INT_MAX bytes is refused with throw 0.
    if (value.size() > static_cast<size_t>(INT_MAX))
        throw 0;
    writer.writeBinaryValue(reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
}

void XMLPD_Binary::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutBinaryString(value);
}

bool XMLPD_Binary::IsSet() const { return !value.empty(); }

bool XMLPD_Binary::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Binary&>(other).value == value;
}

void XMLPD_Binary::ParseText(const char* text, size_t length)
{
    std::string buffer(text, length);
    // The leading number is the declared byte count; the Base64 data follows the first space.
    int32_t declared = XMLPD_Support::Atoi(buffer.c_str());
    size_t space = buffer.find(' ');
    // The count starts at the space itself: for "3 QUJD", length 6 and space 1 give base64Length
    // 5. With no space there is no data at all.
    size_t base64Length = space == std::string::npos ? 0 : length - space;
    if (declared < 0) {
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "XMLPD_Binary", __LINE__,
                         "XMLPD_Binary::Parse() negative declared length " << declared);
        throw 0;
    }
    // Bytes the text cannot reach are zero. Four Base64 characters hold three
    // bytes; a declared length beyond that is filled from nothing, so it is
    // charged to the document's budget before anything is reserved.
    uint64_t reachable = static_cast<uint64_t>(base64Length) * 3 / 4 + 2;
    // For "3 QUJD", reachable is 5*3/4+2 = 5, so nothing is filled; declaring 100 with the same
    // data fills 95 bytes from nothing.
    uint64_t filled = static_cast<uint64_t>(declared) > reachable ? static_cast<uint64_t>(declared) - reachable : 0;
    // The budget is charged only for bytes no data can reach; a refusal throws before the resize
    // below allocates anything.
    if (filled > 0 && !QV_XMLDocumentBudget::Take(filled, length)) {
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "XMLPD_Binary", __LINE__,
                         "XMLPD_Binary::Parse() declared length " << declared << " exceeds the document's budget");
        throw 0;
    }
    // resize zero-fills, so any byte the decoder does not reach stays zero.
    value.resize(static_cast<size_t>(declared));
    // With no data or a zero length, the value is left as zeroes or empty.
    if (space == std::string::npos || declared == 0)
        return;
    Base64Decoder decoder;
    decoder.Reset();
    // Input begins at the space; SetInput takes an int, so the length is capped at INT_MAX.
    decoder.SetInput(buffer.data() + space, static_cast<int>(base64Length < INT_MAX ? base64Length : INT_MAX));
    // The decoder writes at most the declared count of bytes.
    decoder.SetOutput(reinterpret_cast<unsigned char*>(&value[0]), declared);
    decoder.Decode();
}

XMLPD_Binary& XMLPD_Binary::operator=(const char16_t* text)
{
    std::string narrow = XMLPD_Support::NarrowAll(text);
    ParseText(narrow.data(), narrow.size());
    return *this;
}

XMLPD_Binary& XMLPD_Binary::operator=(QV_QuorinParser& parser)
{
    std::string read;
    parser.GetBinaryString(read);
    // Reading into a local and swapping leaves the old value untouched if GetBinaryString throws.
    value.swap(read);
    return *this;
}
