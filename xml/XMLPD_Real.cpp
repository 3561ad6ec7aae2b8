#include "xml/inc/XMLPD_Real.h"

#include <cmath>

#include "psutil/QVPSAtom.h"
#include "util/NumberText.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

XMLPD_Real::XMLPD_Real(const char16_t* text)
{
    *this = text;
}

double XMLPD_Real::Round4(double x)
{
    if (x < 0)
        return std::ceil(x * 10000 - 0.5) / 10000;
    return std::floor(x * 10000 + 0.5) / 10000;
}

const QVPSAtom* XMLPD_Real::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Real");
    return atom;
}

const QVPSAtom* XMLPD_Real::GetType() const { return TypeAtom(); }

void XMLPD_Real::WriteText(QV_XMLWriter& writer) const
{
    XMLPD_Support::WriteRaw(writer, XMLPD_Support::FormatNumber(value));
}

void XMLPD_Real::WriteBin(QV_QuorinWriter& writer) const
{
    writer.PutDouble(value);
}

bool XMLPD_Real::IsSet() const { return true; }

bool XMLPD_Real::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Real&>(other).value == value;
}

XMLPD_Real& XMLPD_Real::operator=(const char16_t* text)
{
    std::string narrow = XMLPD_Support::Narrow(text, 31, "XMLPD_Real::Parse()");
    value = Round4(QVS::parseDouble(narrow.c_str()));
    return *this;
}

XMLPD_Real& XMLPD_Real::operator=(QV_QuorinParser& parser)
{
    double v = 0;
    parser.GetDouble(v);
    value = Round4(v);
    return *this;
}
