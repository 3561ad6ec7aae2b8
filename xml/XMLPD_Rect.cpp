/*
 * Holds a rectangle as four doubles x1, y1, x2, y2 and converts it between two forms: text as the
 * four numbers joined by spaces, and binary as a four-element double array. Both assignment
 * operators read four numbers and rebuild the whole value. TypeAtom interns the type name once, on
 * its first call, for GetType and XMLPD_SameType.
 */
#include "xml/inc/XMLPD_Rect.h"

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_Rect::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Rect");
    return atom;
}

const QVPSAtom* XMLPD_Rect::GetType() const { return TypeAtom(); }

void XMLPD_Rect::WriteText(QV_XMLWriter& writer) const
{
    const double v[4] = {value.x1, value.y1, value.x2, value.y2};
    XMLPD_Support::WriteRaw(writer, XMLPD_Support::FormatNumbers(v, 4));
}

void XMLPD_Rect::WriteBin(QV_QuorinWriter& writer) const
{
    const double v[4] = {value.x1, value.y1, value.x2, value.y2};
    writer.PutDoubleArray(v, 4);
}

bool XMLPD_Rect::IsSet() const
{
    // A rectangle with all four coordinates at -1.0 counts as unset; any other value counts as
    // set, even one with a single coordinate changed.
    return value.x1 != -1.0 || value.y1 != -1.0 || value.x2 != -1.0 || value.y2 != -1.0;
}

bool XMLPD_Rect::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Rect&>(other).value == value;
}

XMLPD_Rect& XMLPD_Rect::operator=(const char16_t* text)
{
    double v[4];
    XMLPD_Support::ParseNumbers(XMLPD_Support::NarrowAll(text), v, 4);
    value = QVS::Rect(v[0], v[1], v[2], v[3]);
    return *this;
}

XMLPD_Rect& XMLPD_Rect::operator=(QV_QuorinParser& parser)
{
    double v[4];
    parser.GetDoubleArray1(v, 4);
    value = QVS::Rect(v[0], v[1], v[2], v[3]);
    return *this;
}
