#pragma once

#include <cstdint>

#include "xml/inc/XMLPD_Base.h"

// A signed 32-bit integer; text in reads like atoi (leading white space, sign,
// digits up to the first other character), saturating at the 32-bit limits.
class XMLPD_Integer : public XMLPD_Base {
public:
    XMLPD_Integer() = default;
    explicit XMLPD_Integer(int32_t v) : value(v) {}
    explicit XMLPD_Integer(const char16_t* text);

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_Integer& operator=(const char16_t* text);
    XMLPD_Integer& operator=(QV_QuorinParser& parser);

    int32_t GetValue() const { return value; }
    void SetValue(int32_t v) { value = v; }

private:
    int32_t value = 0;
};
