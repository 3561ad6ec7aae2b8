#pragma once

#include <string>
#include <utility>

#include "xml/inc/XMLPD_Base.h"

// A UTF-16 string: the value of every extra attribute and of element text.
class XMLPD_WString : public XMLPD_Base {
public:
    XMLPD_WString() = default;
    explicit XMLPD_WString(const std::u16string& s) : value(s) {}
    explicit XMLPD_WString(std::u16string&& s) : value(std::move(s)) {}

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    virtual bool operator==(const char16_t* text) const;
    virtual bool operator==(const XMLPD_WString& other) const;
    virtual bool operator!=(const XMLPD_WString& other) const;

    XMLPD_WString& operator=(const char16_t* text);
    XMLPD_WString& operator=(const std::u16string& text);
    XMLPD_WString& operator=(QV_QuorinParser& parser);

    const std::u16string& GetValue() const { return value; }
    std::u16string& GetValue() { return value; }
    void SetValue(const std::u16string& s) { value = s; }
    void SetValue(std::u16string&& s) { value = std::move(s); }

private:
    std::u16string value;
};
