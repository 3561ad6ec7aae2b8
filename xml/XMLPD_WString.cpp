#include "xml/inc/XMLPD_WString.h"

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_WString::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("WString");
    return atom;
}

const QVPSAtom* XMLPD_WString::GetType() const { return TypeAtom(); }

void XMLPD_WString::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteEscaped(writer, value);
}

void XMLPD_WString::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutUnicodeString(value);
}

bool XMLPD_WString::IsSet() const { return !value.empty(); }

bool XMLPD_WString::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_WString&>(other).value == value;
}

bool XMLPD_WString::operator==(const char16_t* text) const
{
    return text != nullptr && value == std::u16string(text);
}

bool XMLPD_WString::operator==(const XMLPD_WString& other) const { return IsEqual(other); }

bool XMLPD_WString::operator!=(const XMLPD_WString& other) const
{
    if (!XMLPD_SameType(*this, other))
        return false;
    return value != other.value;
}

XMLPD_WString& XMLPD_WString::operator=(const char16_t* text)
{
    if (text != nullptr)
        value = text;
    else
        value.clear();
    return *this;
}

XMLPD_WString& XMLPD_WString::operator=(const std::u16string& text)
{
    value = text;
    return *this;
}

XMLPD_WString& XMLPD_WString::operator=(QV_QuorinParser& parser)
{
    std::u16string read;
    parser.GetUnicodeString(read);
    value.swap(read);
    return *this;
}
