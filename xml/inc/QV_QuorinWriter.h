#pragma once

#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

#include "psio/QVPSBinDataWriter.h"

class QVPS_OutputStream;
class QVPS_Flate_EncodeFilter;
class QV_XMLBasedObject;
class QV_XMLQName;
class QV_XMLNameSpace;
class XMLPD_Base;

// Magics that open a binary XML stream; the plain one is a prefix of the other.
inline constexpr std::string_view QV_QuorinMagic = "VESKQUORIN";
inline constexpr std::string_view QV_QuorinZipMagic = "VESKQUORINZIP";

// Binary XML record tags.
enum QV_QuorinTag : unsigned char {
    QV_QuorinTagStartElement = 1,
    QV_QuorinTagEndElement = 2,
    QV_QuorinTagAttribute = 3,
    QV_QuorinTagNameSpace = 4,
    QV_QuorinTagText = 5,
};

// Writes a tree as binary XML records; with flags bit 1 the body goes
// through a deflate filter (the header never does).
class QV_QuorinWriter : public QVPSBinDataWriter {
public:
    QV_QuorinWriter(QVPS_OutputStream& target, int flags);
    ~QV_QuorinWriter();

    QV_QuorinWriter(const QV_QuorinWriter&) = delete;
    QV_QuorinWriter& operator=(const QV_QuorinWriter&) = delete;

    void writeStartTag(const QV_XMLBasedObject& element);
    void writeAttribute(const QV_XMLQName& name, const XMLPD_Base& value);
    void writeText(const XMLCh* text, int length);
    void writeEndTag(const QV_XMLBasedObject& element);

    // Ends the deflate stream now, so that a failure reaches the caller; the
    // destructor must not throw and swallows one.
    void finish();

    const QV_XMLNameSpace* getCurrentNameSpace() const { return currentNameSpace; }
    int getFlags() const { return flags; }

private:
    void writeDefaultDeclaration(const QV_XMLNameSpace* ns);

    const QV_XMLNameSpace* currentNameSpace = nullptr;
    int flags;
    QVPS_OutputStream* target;
    QVPS_Flate_EncodeFilter* filter = nullptr;
};
