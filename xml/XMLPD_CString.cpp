/*
 * A narrow string value. Text output widens each byte as a Latin-1 code point and escapes it; the
 * binary form is an ASCII string. Text input narrows the whole wide text with no length limit. An
 * empty string counts as unset.
 */
#include "xml/inc/XMLPD_CString.h"

#include <cstring>

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_CString::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("CString");
    return atom;
}

const QVPSAtom* XMLPD_CString::GetType() const { return TypeAtom(); }

void XMLPD_CString::WriteText(QV_XMLWriter& writer) const
{
    // Each byte becomes the code point of the same number before the writer helper escapes it.
    XMLPD_Support::WriteEscaped(writer, XMLPD_Support::WidenLatin1(value));
}

void XMLPD_CString::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutASCIIString(value);
}

bool XMLPD_CString::IsSet() const { return !value.empty(); }

bool XMLPD_CString::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_CString&>(other).value == value;
}

bool XMLPD_CString::operator==(const char* text) const
{
    // Null is never equal. The size check rejects before comparing: a value "ab" followed by a
    // zero byte (size 3) does not equal "ab" (strlen 2).
    return text != nullptr && value.size() == std::strlen(text) && value.compare(text) == 0;
}

bool XMLPD_CString::operator==(const XMLPD_CString& other) const { return value == other.value; }
bool XMLPD_CString::operator!=(const XMLPD_CString& other) const { return value != other.value; }

XMLPD_CString& XMLPD_CString::operator=(const char16_t* text)
{
    value = XMLPD_Support::NarrowAll(text);
    return *this;
}

XMLPD_CString& XMLPD_CString::operator=(QV_QuorinParser& parser)
{
    std::string read;
    // Reading into a local and swapping keeps the old value if GetASCIIString throws.
    parser.GetASCIIString(read);
    value.swap(read);
    return *this;
}
