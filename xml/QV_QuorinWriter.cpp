#include "xml/inc/QV_QuorinWriter.h"

#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psutil/QVPSAtom.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceCollector.h"
#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/XMLPD_Base.h"

namespace {

const QVPSAtom* xmlnsAtom()
{
    static const QVPSAtom* atom = AtomFromString("xmlns");
    return atom;
}

bool hasPrefix(const QV_XMLNameSpace* ns)
{
    return ns->getPrefix() != nullptr && !ns->getPrefix()->GetName().empty();
}

}  // namespace

QV_QuorinWriter::QV_QuorinWriter(QVPS_OutputStream& target, int flags)
    : QVPSBinDataWriter(target), flags(flags), target(&target)
{
    WriteHeader(std::string((flags & 2) ? QV_QuorinZipMagic : QV_QuorinMagic));
    if (flags & 2) {
        filter = new QVPS_Flate_EncodeFilter(&target, 5, false);
        output = filter;
    }
}

QV_QuorinWriter::~QV_QuorinWriter()
{
    // The filter's destructor finishes the deflate stream but cannot report a
    // failure; finish() is the reporting path.
    delete filter;
}

void QV_QuorinWriter::finish()
{
    if (filter != nullptr)
        filter->Flush();
}

void QV_QuorinWriter::writeDefaultDeclaration(const QV_XMLNameSpace* ns)
{
    WriteBDLen(1, QV_QuorinTagNameSpace);
    PutAtom(QVPSAtomRef());
    PutAtom(QVPSAtomRef(xmlnsAtom()));
    if (ns != nullptr)
        PutUnicodeString(ns->getURI().GetValue().GetText());
    else
        PutUnicodeString(nullptr, 0);   // the empty name: no namespace
}

void QV_QuorinWriter::writeStartTag(const QV_XMLBasedObject& element)
{
    const QV_XMLNameSpace* ns = element.getNameSpace();
    if (currentNameSpace == nullptr && ns != nullptr) {
        currentNameSpace = ns;
        QV_XMLNameSpaceCollector collector(ns, flags);
        collector.collect(element);
        writeDefaultDeclaration(ns);
        collector.writeBinaryDeclarations(*this);
    } else if (ns != currentNameSpace && (ns == nullptr || !hasPrefix(ns))) {
        // No prefix can name this element's namespace (none at all, or one
        // known only as a default): the reader learns it from a default
        // declaration, which the empty prefix of the start record then means.
        writeDefaultDeclaration(ns);
        currentNameSpace = ns;
    } else if (ns == nullptr) {
        // Inside no namespace, an element's own attributes may still carry
        // prefixes; bind them before the start record so they read back.
        QV_XMLNameSpaceCollector collector(nullptr, flags);
        collector.collectAttributes(element);
        collector.writeBinaryDeclarations(*this);
    }
    WriteBDLen(1, QV_QuorinTagStartElement);
    WriteQNameBin(element.getClassID(), *this, currentNameSpace);
    currentNameSpace = ns;
}

void QV_QuorinWriter::writeAttribute(const QV_XMLQName& name, const XMLPD_Base& value)
{
    WriteBDLen(1, QV_QuorinTagAttribute);
    WriteQNameBin(name, *this, currentNameSpace);
    value.WriteBin(*this);
}

void QV_QuorinWriter::writeText(const XMLCh* text, int length)
{
    WriteBDLen(1, QV_QuorinTagText);
    PutUnicodeString(text, length > 0 ? static_cast<uint32_t>(length) : 0);
}

void QV_QuorinWriter::writeEndTag(const QV_XMLBasedObject& element)
{
    const QV_XMLBasedObject* parent = element.getParent();
    currentNameSpace = parent != nullptr ? parent->getNameSpace() : element.getNameSpace();
    WriteBDLen(1, QV_QuorinTagEndElement);
}
