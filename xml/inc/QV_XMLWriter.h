#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "xml/inc/QV_XMLAttributeNameSet.h"
#include "xml/inc/QV_XMLPrefixBindings.h"

class QVPSAtom;
class QVPS_OutputWriter;
class QVPS_UTF8OutputWriter;
class QV_XMLBasedObject;
class QV_XMLQName;
class QV_XMLNameSpace;
class XMLPD_Base;
class XMLPD_URI;

// Writes a tree of bound objects as indented XML text: one line per tag,
// tab indentation by depth, CRLF line ends, namespace declarations where the
// namespace changes. Elements call it in this order: writeStartTag,
// writeAttribute per attribute, closeStartTag, children, text, writeEndTag.
class QV_XMLWriter {
public:
    QV_XMLWriter(QVPS_OutputWriter* out, bool ownsOut, int flags, bool writeDeclaration);
    ~QV_XMLWriter();

    QV_XMLWriter(const QV_XMLWriter&) = delete;
    QV_XMLWriter& operator=(const QV_XMLWriter&) = delete;

    void writeStartTag(const QV_XMLBasedObject& element);
    void writeAttribute(const QV_XMLQName& name, const XMLPD_Base& value);
    void closeStartTag(const QV_XMLBasedObject& element, int contentCount);
    void writeEndTag(const QV_XMLBasedObject& element, int contentCount);

    void writeText(const XMLCh* text, unsigned length);
    void writeCDATA(const XMLCh* text, unsigned length);
    void writeAttributeValue(const char* text, unsigned length);
    void writeAttributeValue(const XMLCh* text, unsigned length);
    void writeNameSpaceAttribute(const char* name, const XMLPD_URI& uri);
    void writeBinaryValue(const unsigned char* bytes, int length);

    // An 8-bit name (atom text) as raw bytes; a surrogate pair that the atom
    // holds as two three-byte sequences goes out as one four-byte UTF-8
    // sequence, so the text stays valid UTF-8.
    void writeName(const char* bytes, unsigned length);

    // The namespace's name as the text of an attribute value (escaped).
    void writeNameSpaceName(const QV_XMLNameSpace* ns);
    // The prefix the namespace goes by in this document.
    const QVPSAtom* prefixFor(const QV_XMLNameSpace* ns) { return prefixBindings.prefixFor(ns); }
    // The prefix chosen for it so far, or null.
    const QVPSAtom* findPrefix(const QV_XMLNameSpace* ns) const { return prefixBindings.find(ns); }

    // Flushes the output writer and its stream, then deletes the writer when
    // owned; nothing may be written afterwards. The one road on which a
    // failing stream reaches the caller for output still held in the
    // writer: the destructor closes too, but must swallow a failure.
    void close();

    // For value and name writers that put characters or raw bytes themselves.
    QVPS_OutputWriter& getOutputWriter() const { return *out; }
    // Namespace of the innermost open element (null: none, or no element open).
    const QV_XMLNameSpace* getCurrentNameSpace() const;
    int getFlags() const { return flags; }
    uint32_t getDepth() const { return depth; }

private:
    void writeDefaultDeclaration(const QV_XMLNameSpace* ns);
    void writeDeclarationAttribute(const char* name, const char* value);
    void writePrefixDeclarations(const QV_XMLBasedObject& element, const QV_XMLNameSpace* own);
    void popNameSpace();
    // Raw bytes, straight into the UTF-8 writer's buffer where there is one.
    void putBytes(const char* bytes, uint32_t n);
    void putByte(char byte);

    QVPS_OutputWriter* out;
    // `out` when it writes UTF-8: escaped text then takes its one-pass path.
    QVPS_UTF8OutputWriter* utf8;
    bool ownsOut;
    uint32_t depth = 0;
    std::vector<const QV_XMLNameSpace*> nameSpaceStack;
    int flags;
    // Rendered namespace names: declarations repeat at every namespace change.
    std::unordered_map<const QV_XMLNameSpace*, std::string> nameSpaceTexts;
    QV_XMLPrefixBindings prefixBindings;
    // The names of the attributes written since the last start tag.
    QV_XMLAttributeNameSet attributeNames;
};
