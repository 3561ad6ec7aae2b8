#pragma once

#include "xml/inc/XMLPD_Base.h"

// A double kept rounded to 4 decimals (half away from zero) on every
// assignment from text or from the binary reader.
class XMLPD_Real : public XMLPD_Base {
public:
    XMLPD_Real() = default;
    explicit XMLPD_Real(double v) : value(v) {}
    explicit XMLPD_Real(const char16_t* text);

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_Real& operator=(const char16_t* text);
    XMLPD_Real& operator=(QV_QuorinParser& parser);

    double GetValue() const { return value; }
    // Stores v unrounded (as a generated starting value would be).
    void SetValue(double v) { value = v; }

    static double Round4(double x);

private:
    double value = 0.0;
};
