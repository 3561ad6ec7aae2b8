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
    // From 2^39 on, neighbouring doubles lie more than 10^-4 apart: no value
    // has a fourth decimal to round, and scaling would only lose bits (and
    // overflow from 1.8e304 on).
    if (!(std::fabs(x) < 0x1p39))
        return x;
    const double scaled = x * 10000;
    if (std::fabs(scaled) < 0x1p51) {
        if (x < 0)
            return std::ceil(scaled - 0.5) / 10000;
        return std::floor(scaled + 0.5) / 10000;
    }
    // Here the product itself is rounded to a multiple of a half, which
    // would move a value just off a half onto it (and a stored value off its
    // place on the next reading): round the exact product, the rounded one
    // plus what its rounding lost, half away from zero.
    const double magnitude = std::fabs(scaled);
    const double lost = (x < 0 ? -1 : 1) * std::fma(x, 10000, -scaled);
    double whole = std::floor(magnitude);
    if (magnitude - whole == 0.5 ? lost >= 0 : lost >= 0.5)
        whole += 1;
    return std::copysign(whole / 10000, x);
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
    // As long as the text is: the writer writes every digit of a large value.
    value = Round4(QVS::parseDouble(XMLPD_Support::NarrowAll(text).c_str()));
    return *this;
}

XMLPD_Real& XMLPD_Real::operator=(QV_QuorinParser& parser)
{
    double v = 0;
    parser.GetDouble(v);
    value = Round4(v);
    return *this;
}
