#pragma once

#include <cstdint>
#include <string>

#include "xml/inc/XMLPD_Base.h"

// An instant: seconds since 1901-01-01 00:00:00 UTC; 0 is unset. Text form
// yyyy-mm-ddThh:mm:ss with the local standard bias as zone suffix.
class XMLPD_DateTime : public XMLPD_Base {
public:
    XMLPD_DateTime() = default;
    explicit XMLPD_DateTime(uint32_t seconds) : value(seconds) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_DateTime& operator=(const char16_t* text);
    XMLPD_DateTime& operator=(QV_QuorinParser& parser);

    uint32_t GetValue() const { return value; }
    void SetValue(uint32_t v) { value = v; }

    static std::string FormatText(uint32_t seconds);
    static uint32_t ParseText(const char* text);

private:
    uint32_t value = 0;
};
