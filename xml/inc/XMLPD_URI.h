/*
 * Holds a QV_URI as a typed attribute value; construction from text and both equality operators
 * hand their work straight to QV_URI's Parse and operator==.
 */
#pragma once

#include "xml/inc/QV_URI.h"
#include "xml/inc/XMLPD_Base.h"

// A URI value; set when its scheme is a known one (every parsed URI is).
class XMLPD_URI : public XMLPD_Base {
public:
    XMLPD_URI() = default;
    explicit XMLPD_URI(const QV_URI& u) : uri(u) {}
    // Parses straight into the member, so the value holds whatever Parse leaves for the text.
    explicit XMLPD_URI(const char16_t* text) { uri.Parse(text); }

    static const QVPSAtom* TypeAtom();
    const QVPSAtom* GetType() const override;
    void WriteText(QV_XMLWriter& writer) const override;
    void WriteBin(QV_QuorinWriter& writer) const override;
    bool IsSet() const override;
    bool IsEqual(const XMLPD_Base& other) const override;

    XMLPD_URI& operator=(const char16_t* text);
    XMLPD_URI& operator=(QV_QuorinParser& parser);

    bool operator==(const XMLPD_URI& other) const { return uri == other.uri; }
    // Negates QV_URI's operator== instead of needing an operator!= on it, so the two always answer
    // opposite.
    bool operator!=(const XMLPD_URI& other) const { return !(uri == other.uri); }

    const QV_URI& GetValue() const { return uri; }
    void SetValue(const QV_URI& u) { uri = u; }

private:
    QV_URI uri;
};
