/*
 * A signed integer value that is always set. Text is written with std::to_string and read with
 * Atoi after narrowing, and the binary form is a Quorin signed long.
 */
#include "xml/inc/XMLPD_Integer.h"

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

// Builds through the text assignment.
XMLPD_Integer::XMLPD_Integer(const char16_t* text)
{
    *this = text;
}

const QVPSAtom* XMLPD_Integer::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Integer");
    return atom;
}

const QVPSAtom* XMLPD_Integer::GetType() const { return TypeAtom(); }

void XMLPD_Integer::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteRaw(writer, std::to_string(value));
}

void XMLPD_Integer::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutSignedLong(value);
}

// Always set, zero included.
bool XMLPD_Integer::IsSet() const { return true; }

bool XMLPD_Integer::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Integer&>(other).value == value;
}

XMLPD_Integer& XMLPD_Integer::operator=(const char16_t* text)
{
    // Narrowing is capped at 63 characters before Atoi reads the number.
    value = XMLPD_Support::Atoi(XMLPD_Support::Narrow(text, 63, "XMLPD_Integer::Parse()").c_str());
    return *this;
}

XMLPD_Integer& XMLPD_Integer::operator=(QV_QuorinParser& parser)
{
    // v starts at zero, so the value is zero if GetSignedLong leaves it unwritten.
    int32_t v = 0;
    parser.GetSignedLong(v);
    value = v;
    return *this;
}
