#pragma once

#include <string>

#include "xml/inc/XMLPD_Base.h"

// An 8-bit string. Text in keeps the low byte of every UTF-16 unit; text out
// widens each byte as an unsigned (Latin-1) unit.
class XMLPD_CString : public XMLPD_Base {
public:
    XMLPD_CString() = default;
    explicit XMLPD_CString(const std::string& s) : value(s) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    // Compare bytes only (no type check).
    virtual bool operator==(const char* text) const;
    virtual bool operator==(const XMLPD_CString& other) const;
    virtual bool operator!=(const XMLPD_CString& other) const;

    XMLPD_CString& operator=(const char16_t* text);
    XMLPD_CString& operator=(QV_QuorinParser& parser);

    const std::string& GetValue() const { return value; }
    void SetValue(const std::string& s) { value = s; }

private:
    std::string value;
};
