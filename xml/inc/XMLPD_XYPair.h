/*
 * Carries a QVPSXYPair point as a typed attribute value, written, read and compared through the
 * XMLPD_Base interface.
 */
#pragma once

#include "psio/QVPSXYPair.h"
#include "xml/inc/XMLPD_Base.h"

// A point x, y; (-1.0, -1.0) (the start value) means not set.
class XMLPD_XYPair : public XMLPD_Base {
public:
    // Starts at (-1.0, -1.0) explicitly, the pair that reads as not set.
    XMLPD_XYPair() : value(-1.0, -1.0) {}
    XMLPD_XYPair(double x, double y) : value(x, y) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_XYPair& operator=(const char16_t* text);
    XMLPD_XYPair& operator=(QV_QuorinParser& parser);

    const QVPSXYPair& GetValue() const { return value; }
    // Sets both coordinates in place; passing -1.0 for both makes the point unset again.
    void SetValue(double x, double y) { value.x = x; value.y = y; }

private:
    QVPSXYPair value;
};
