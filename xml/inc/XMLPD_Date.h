#pragma once

#include <cstdint>
#include <string>

#include "xml/inc/XMLPD_Base.h"

// A day as a Julian day number; 0 is unset. Text form yyyy-mm-dd.
class XMLPD_Date : public XMLPD_Base {
public:
    XMLPD_Date() = default;
    explicit XMLPD_Date(uint32_t jdn) : value(jdn) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_Date& operator=(const char16_t* text);
    XMLPD_Date& operator=(QV_QuorinParser& parser);

    uint32_t GetValue() const { return value; }
    void SetValue(uint32_t v) { value = v; }

    // The text form of a Julian day number (also used for binary-to-text).
    static std::string FormatText(uint32_t jdn);
    static uint32_t ParseText(const char* text);

private:
    uint32_t value = 0;
};
