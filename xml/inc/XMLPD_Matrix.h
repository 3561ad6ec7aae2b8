/*
 * Wraps a QVPSMatrix as a typed attribute value, so that a transform is written, read and compared
 * through the XMLPD_Base interface like any other value.
 */
#pragma once

#include "psio/QVPSMatrix.h"
#include "xml/inc/XMLPD_Base.h"

// Six doubles a, b, c, d, tx, ty; the identity at construction.
class XMLPD_Matrix : public XMLPD_Base {
public:
    XMLPD_Matrix() = default;
    explicit XMLPD_Matrix(const QVPSMatrix& m) : value(m) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    // Reads the matrix from its text form; the binary form comes in through the parser overload
    // below.
    XMLPD_Matrix& operator=(const char16_t* text);
    XMLPD_Matrix& operator=(QV_QuorinParser& parser);

    const QVPSMatrix& GetValue() const { return value; }
    void SetValue(const QVPSMatrix& m) { value = m; }

private:
    QVPSMatrix value;
};
