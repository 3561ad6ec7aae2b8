#pragma once

#include "xml/inc/XMLPD_Base.h"

// A bool whose text form is exactly "true" or "false"; any other text is
// refused with the integer 0 thrown and the value left unchanged.
class XMLPD_Boolean : public XMLPD_Base {
public:
    XMLPD_Boolean() = default;
    explicit XMLPD_Boolean(bool v) : value(v) {}
    explicit XMLPD_Boolean(const char16_t* text);

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_Boolean& operator=(const char16_t* text);
    XMLPD_Boolean& operator=(QV_QuorinParser& parser);

    bool GetValue() const { return value; }
    void SetValue(bool v) { value = v; }

private:
    bool value = false;
};
