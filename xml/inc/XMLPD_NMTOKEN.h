#pragma once

#include "xml/inc/XMLPD_Base.h"

// A token held as an interned atom whose bytes are the modified UTF-8 of the
// token's text. The token is never checked against a list of allowed values.
class XMLPD_NMTOKEN : public XMLPD_Base {
public:
    XMLPD_NMTOKEN();  // the empty atom
    explicit XMLPD_NMTOKEN(const QVPSAtom* atom);
    explicit XMLPD_NMTOKEN(const char* text);  // interns the 8-bit text

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    virtual bool operator==(const XMLPD_NMTOKEN& other) const;

    XMLPD_NMTOKEN& operator=(const char16_t* text);
    XMLPD_NMTOKEN& operator=(QV_QuorinParser& parser);

    const QVPSAtom* GetValue() const { return atom; }
    void SetValue(const QVPSAtom* a);

private:
    const QVPSAtom* atom;
};
