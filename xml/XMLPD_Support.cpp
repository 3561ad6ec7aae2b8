/*
 * Conversions shared by the value classes: UTF-16 to bytes by keeping each unit's low byte, bytes
 * back to UTF-16 as Latin-1 or UTF-8, saturating integer conversions, and fixed-notation number
 * lists for the text forms of fixed-size values. Writers send bytes either unescaped to the output
 * writer or as an escaped attribute value. The functions keep no state of their own; InternType
 * and XMLPD_SameType tie a value class to its type atom, and types are compared by atom id.
 */
#include "xml/XMLPD_Support.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "psio/QVPS_OutputWriter.h"
#include "psutil/QVPSException.h"
#include "psutil/QVPSUTF8.h"
#include "util/NumberText.h"
#include "util/Tracer.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLWriter.h"
#include "xml/inc/XMLPD_Base.h"
#include "psutil/QVPSAtom.h"

namespace XMLPD_Support {

std::string Narrow(const char16_t* text, size_t limit, const char* owner)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (const char16_t* p = text; *p != 0; ++p) {
        // The check comes before each push, so a text of exactly limit units passes and the next
        // unit throws: with limit 63, the 64th unit is refused.
        if (out.size() >= limit) {
            QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "XMLPD_Support", __LINE__,
                             owner << " text longer than " << limit << " characters");
            throw 0;
        }
        // Higher bits are dropped: U+0141 becomes byte 0x41.
        out.push_back(static_cast<char>(*p & 0xFF));
    }
    return out;
}

std::string NarrowAll(const char16_t* text, size_t length)
{
    // No terminator is looked for: text must hold length readable units, and embedded zero units
    // are kept.
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(text[i] & 0xFF);
    return out;
}

std::string NarrowAll(const char16_t* text)
{
    return NarrowAll(text, text != nullptr ? std::char_traits<char16_t>::length(text) : 0);
}

std::u16string WidenLatin1(const std::string& bytes)
{
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::u16string DecodeModifiedUTF8(const std::string& bytes)
{
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // Pure ASCII reads the same in both encodings, so the cheaper widening serves.
    if (ascii)
        return WidenLatin1(bytes);
    // Sized at one unit per input byte, then cut to the count FromUTF8 returns.
    std::u16string out(bytes.size(), u'\0');
    try {
        uint32_t n = QVPSUTF8::FromUTF8(bytes.data(), static_cast<uint32_t>(bytes.size()), &out[0]);
        out.resize(n);
        return out;
    } catch (const QVPSException&) {
        // An atom read from a binary stream may hold any bytes.
        return WidenLatin1(bytes);
    }
}

int32_t Atoi(const char* text)
{
    return QVS::parseInt32(text, text + std::strlen(text));
}

int32_t TruncToInt(double v)
{
    // The range checks come before the cast, because converting an out-of-range double to int32_t
    // is undefined: 3.9 gives 3, -3.9 gives -3 and 5e9 gives INT32_MAX.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::string FormatNumber(double v)
{
    char buffer[QVS::DOUBLE_TEXT_CAPACITY];
    int32_t n = QVS::formatDouble(buffer, v, 'f', QVS::DOUBLE_TEXT_CAPACITY, 6);
    // A count of zero or less from formatDouble gives an empty string.
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string FormatNumbers(const double* values, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            out.push_back(' ');
        out += FormatNumber(values[i]);
    }
    return out;
}

void ParseNumbers(const std::string& text, double* out, size_t n)
{
    const char* p = text.c_str();
    // The leading characters are skipped only once, before the first number; after that each parse
    // resumes where the previous one ended.
    while (*p == ' ' || *p == '[')
        ++p;
    for (size_t i = 0; i < n; ++i) {
        const char* end = p;
        out[i] = QVS::parseDouble(p, &end);
        p = end;
    }
}

void WriteRaw(QV_XMLWriter& writer, const std::string& bytes)
{
    // The bytes go straight to the output writer with no escaping, so this suits only text with
    // nothing to escape, such as formatted numbers.
    writer.getOutputWriter().PutBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void WriteEscaped(QV_XMLWriter& writer, const std::u16string& text)
{
    writer.writeAttributeValue(text.data(), static_cast<unsigned>(text.size()));
}

const QVPSAtom* InternType(const char* name)
{
    return AtomFromString(name);
}

}  // namespace XMLPD_Support

bool XMLPD_SameType(const XMLPD_Base& a, const XMLPD_Base& b)
{
    return a.GetType()->id == b.GetType()->id;
}
