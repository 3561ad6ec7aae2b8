/*
 * Carries a QVS::Rect as a typed attribute value, written, read and compared through the
 * XMLPD_Base interface.
 */
#pragma once

#include "psio/Rect.h"
#include "xml/inc/XMLPD_Base.h"

// Four doubles; all four -1.0 (the start value) means not set.
class XMLPD_Rect : public XMLPD_Base {
public:
    // Leaves value at QVS::Rect's own default, the start value that reads as not set.
    XMLPD_Rect() = default;
    explicit XMLPD_Rect(const QVS::Rect& r) : value(r) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_Rect& operator=(const char16_t* text);
    XMLPD_Rect& operator=(QV_QuorinParser& parser);

    const QVS::Rect& GetValue() const { return value; }
    // Stores r as given, so setting all four to -1.0 makes the value read as unset again.
    void SetValue(const QVS::Rect& r) { value = r; }

private:
    QVS::Rect value;
};
