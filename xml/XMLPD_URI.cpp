/*
 * Holds a QV_URI and converts it between text, written as an escaped attribute value, and binary,
 * a Unicode string. Both assignments parse into a fresh QV_URI and only then copy it over, so if
 * Parse throws, the old value stays. A URI whose scheme kind is kOther counts as unset.
 */
#include "xml/inc/XMLPD_URI.h"

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_URI::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("URI");
    return atom;
}

const QVPSAtom* XMLPD_URI::GetType() const { return TypeAtom(); }

void XMLPD_URI::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteEscaped(writer, uri.GetText());
}

void XMLPD_URI::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutUnicodeString(uri.GetText());
}

bool XMLPD_URI::IsSet() const { return uri.GetSchemeKind() != QV_URI::kOther; }

bool XMLPD_URI::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_URI&>(other).uri == uri;
}

XMLPD_URI& XMLPD_URI::operator=(const char16_t* text)
{
    QV_URI parsed;
    parsed.Parse(text);
    uri = parsed;
    return *this;
}

XMLPD_URI& XMLPD_URI::operator=(QV_QuorinParser& parser)
{
    std::u16string text;
    parser.GetUnicodeString(text);
    QV_URI parsed;
    parsed.Parse(text.data(), text.size());
    uri = parsed;
    return *this;
}
