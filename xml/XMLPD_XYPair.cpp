/*
 * Holds an x, y pair of doubles and converts it between text, two fixed-notation numbers joined by
 * a space, and binary, a two-element double array. Both assignments read two numbers and set them
 * through SetValue. A pair of (-1.0, -1.0) counts as unset.
 */
#include "xml/inc/XMLPD_XYPair.h"

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_XYPair::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("XYPair");
    return atom;
}

const QVPSAtom* XMLPD_XYPair::GetType() const { return TypeAtom(); }

void XMLPD_XYPair::WriteText(QV_XMLWriter& writer) const
{
    const double v[2] = {value.x, value.y};
    XMLPD_Support::WriteRaw(writer, XMLPD_Support::FormatNumbers(v, 2));
}

void XMLPD_XYPair::WriteBin(QV_QuorinWriter& writer) const
{
    const double v[2] = {value.x, value.y};
    writer.PutDoubleArray(v, 2);
}

bool XMLPD_XYPair::IsSet() const { return value.x != -1.0 || value.y != -1.0; }

bool XMLPD_XYPair::IsEqual(const XMLPD_Base& other) const
{
    if (!XMLPD_SameType(*this, other))
        return false;
    const QVPSXYPair& o = static_cast<const XMLPD_XYPair&>(other).value;
    // The fields are compared with ==, so a NaN coordinate never equals itself.
    return o.x == value.x && o.y == value.y;
}

XMLPD_XYPair& XMLPD_XYPair::operator=(const char16_t* text)
{
    double v[2];
    // A null text narrows to an empty string before the numbers are read.
    XMLPD_Support::ParseNumbers(XMLPD_Support::NarrowAll(text), v, 2);
    SetValue(v[0], v[1]);
    return *this;
}

XMLPD_XYPair& XMLPD_XYPair::operator=(QV_QuorinParser& parser)
{
    double v[2];
    parser.GetDoubleArray1(v, 2);
    SetValue(v[0], v[1]);
    return *this;
}
