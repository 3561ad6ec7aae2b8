#pragma once

#include <string_view>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "psio/QVPSBinDataWriter.h"
#include "xml/inc/QV_XMLAttributeNameSet.h"
#include "xml/inc/QV_XMLPrefixBindings.h"
#include "xml/inc/QV_XMLQName.h"

class QVPS_OutputStream;
class QVPS_Flate_EncodeFilter;
class QV_XMLBasedObject;
class QVPSAtom;
class QV_XMLNameSpace;
class XMLPD_Base;

// Magics that open a binary XML stream; the plain one is a prefix of the other.
inline constexpr std::string_view QV_QuorinMagic = "VESKQUORIN";
inline constexpr std::string_view QV_QuorinZipMagic = "VESKQUORINZIP";

// Raw bytes of a deflated stream past which deflate moves to a worker thread.
inline constexpr uint32_t QV_QuorinDeflateWorkerThreshold = 32 * 1024;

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

    // Ends the deflate stream and flushes the target now, so that a failure
    // reaches the caller; the destructor must not throw and swallows one.
    void finish();

    // Binds a prefix to the namespace in this stream (tag 4, "xmlns", prefix,
    // name) unless the stream already did; QV_XMLPrefixBindings chooses it.
    // Names written afterwards use the prefix bound here.
    void declarePrefix(const QV_XMLNameSpace* ns);

    const QV_XMLNameSpace* getCurrentNameSpace() const { return currentNameSpace; }
    int getFlags() const { return flags; }

private:
    // declared.find, remembering the last namespace found: attributes such
    // as xml:lang ask for the same one on element after element.
    const QVPSAtom* declaredPrefix(const QV_XMLNameSpace* ns);
    void writeDefaultDeclaration(const QV_XMLNameSpace* ns);
    // Prefix atom (or the empty atom for the current namespace) and local atom.
    void writeName(const QV_XMLQName& name, bool attribute);

    const QV_XMLNameSpace* currentNameSpace = nullptr;
    int flags;
    QVPS_OutputStream* target;
    QVPS_Flate_EncodeFilter* filter = nullptr;
    // The reader knows only the prefixes this stream declares, never the
    // process's own bindings: a namespace has a prefix here once declared.
    QV_XMLPrefixBindings declared;
    const QV_XMLNameSpace* lastDeclared = nullptr;
    const QVPSAtom* lastPrefix = nullptr;
    // The names of the attributes written since the last start record.
    QV_XMLAttributeNameSet attributeNames;
};
