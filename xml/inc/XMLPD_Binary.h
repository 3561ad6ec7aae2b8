#pragma once

#include <string>

#include "xml/inc/XMLPD_Base.h"

// A byte string. Text form: the decimal length, one space, then the bytes in
// Base64 with a line feed after every 72 characters.
class XMLPD_Binary : public XMLPD_Base {
public:
    XMLPD_Binary() = default;
    explicit XMLPD_Binary(const std::string& bytes) : value(bytes) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_Binary& operator=(const char16_t* text);
    XMLPD_Binary& operator=(QV_QuorinParser& parser);

    const std::string& GetValue() const { return value; }
    void SetValue(const std::string& bytes) { value = bytes; }

    // Parses the narrow text form into value (declared length, then Base64).
    void ParseText(const char* text, size_t length);

private:
    std::string value;
};
