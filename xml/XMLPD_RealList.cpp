/*
 * A list of doubles. The text form is numbers separated by spaces, and AppendText adds parsed
 * numbers to the existing list rather than replacing it. The binary reader looks at the next type
 * tag. A double array (tag 0) replaces the list, a Unicode string (tag 0x13) is parsed and
 * appended like text, and any other tag is traced and throws.
 */
#include "xml/inc/XMLPD_RealList.h"

#include "psutil/QVPSAtom.h"
#include "util/Exceptions.h"
#include "util/NumberText.h"
#include "util/Tracer.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the number reader finds digits at p.
bool numberAt(const char* p)
{
    // Mirrors what the number reader accepts: blanks and tabs, an optional sign, then a digit or a
    // '.' followed by a digit. "-.5" passes; ".", "e5" and "x" do not.
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    return isDigit(*p) || (*p == '.' && isDigit(p[1]));
}

}  // namespace

const QVPSAtom* XMLPD_RealList::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("RealList");
    return atom;
}

const QVPSAtom* XMLPD_RealList::GetType() const { return TypeAtom(); }

void XMLPD_RealList::WriteText(QV_XMLWriter& writer) const
{
    std::string text;
    // Numbers are joined by single spaces; an empty list writes empty text.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text += XMLPD_Support::FormatNumber(values[i]);
    }
    XMLPD_Support::WriteRaw(writer, text);
}

void XMLPD_RealList::WriteBin(QV_QuorinWriter& writer) const
{
    // The count is narrowed to 32 bits for the writer.
    writer.PutDoubleArray(values.data(), static_cast<uint32_t>(values.size()));
}

bool XMLPD_RealList::IsSet() const { return !values.empty(); }

bool XMLPD_RealList::IsEqual(const XMLPD_Base& other) const
{
    if (!XMLPD_SameType(*this, other))
        return false;
    const std::vector<double>& o = static_cast<const XMLPD_RealList&>(other).values;
    if (o.size() != values.size())
        return false;
    // Uses !(a == b), so a NaN element makes two lists unequal even to themselves.
    for (size_t i = 0; i < values.size(); ++i)
        if (!(values[i] == o[i]))
            return false;
    return true;
}

void XMLPD_RealList::AppendText(const char* text, size_t length)
{
    std::string buffer(text, length);  // zero-terminated copy for the reader
    const char* p = buffer.c_str();
    for (;;) {
        // Only spaces are skipped here; tabs before a number are allowed by numberAt and by the
        // number reader.
        while (*p == ' ')
            ++p;
        if (*p == 0 || !numberAt(p))
            break;  // stop where no number can be read; keep what was read
        const char* end = p;
        // parseDouble reports the end of the number, and p moves there. numberAt has already found
        // a digit, so p always advances.
        values.push_back(QVS::parseDouble(p, &end));
        p = end;
    }
}

XMLPD_RealList& XMLPD_RealList::operator=(const char16_t* text)
{
    std::string narrow = XMLPD_Support::NarrowAll(text);
    // Appends to the current values: assigning "1 2" to a list holding {5} gives {5, 1, 2}.
    AppendText(narrow.data(), narrow.size());
    return *this;
}

XMLPD_RealList& XMLPD_RealList::operator=(QV_QuorinParser& parser)
{
    // The low five bits of the next byte are the type tag, and peeking does not consume the byte.
    uint8_t type = parser.PeekUChar() & 0x1F;
    if (type == 0x00) {
        std::vector<double> read;
        // The array form replaces the whole list, unlike the text branch below, which appends.
        parser.GetDoubleArray2(read);
        values.swap(read);
    } else if (type == 0x13) {
        std::u16string text;
        parser.GetUnicodeString(text);
        std::string narrow = XMLPD_Support::NarrowAll(text.data(), text.size());
        AppendText(narrow.data(), narrow.size());
    } else {
        QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLPrimitiveDatatypes", 1306,
                         "XMLPD_RealList::operator =(QV_QuorinParser& parser); TypeCheck");
        // Any other tag is a type error: it is traced and thrown as a QVS exception.
        throw QVS::Exception(u"TypeCheckError XMLPD_RealList::operator =(QV_QuorinParser& parser)");
    }
    return *this;
}
