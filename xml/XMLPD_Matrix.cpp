/*
 * A six-number affine matrix held as a QVPSMatrix. Both the text and the binary forms carry a, b,
 * c, d, tx and ty in that order. It always counts as set.
 */
#include "xml/inc/XMLPD_Matrix.h"

#include "psutil/QVPSAtom.h"
#include "xml/XMLPD_Support.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"

const QVPSAtom* XMLPD_Matrix::TypeAtom()
{
    static const QVPSAtom* atom = XMLPD_Support::InternType("Matrix");
    return atom;
}

const QVPSAtom* XMLPD_Matrix::GetType() const { return TypeAtom(); }

void XMLPD_Matrix::WriteText(QV_XMLWriter& writer) const
{
    // This order is the same one both readers below pass to the QVPSMatrix constructor, so a
    // written matrix reads back unchanged.
    const double v[6] = {value.a, value.b, value.c, value.d, value.tx, value.ty};
    XMLPD_Support::WriteRaw(writer, XMLPD_Support::FormatNumbers(v, 6));
}

void XMLPD_Matrix::WriteBin(QV_QuorinWriter& writer) const
{
    const double v[6] = {value.a, value.b, value.c, value.d, value.tx, value.ty};
    writer.PutDoubleArray(v, 6);
}

bool XMLPD_Matrix::IsSet() const { return true; }

bool XMLPD_Matrix::IsEqual(const XMLPD_Base& other) const
{
    return XMLPD_SameType(*this, other) && static_cast<const XMLPD_Matrix&>(other).value == value;
}

XMLPD_Matrix& XMLPD_Matrix::operator=(const char16_t* text)
{
    double v[6];
    // The whole text is narrowed, then six numbers are read into v in matrix order.
    XMLPD_Support::ParseNumbers(XMLPD_Support::NarrowAll(text), v, 6);
    value = QVPSMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    return *this;
}

XMLPD_Matrix& XMLPD_Matrix::operator=(QV_QuorinParser& parser)
{
    double v[6];
    // The binary form is a fixed array of six doubles in the same order.
    parser.GetDoubleArray1(v, 6);
    value = QVPSMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    return *this;
}
