#include "xml/inc/QV_QuorinWriter.h"

#include <string>

#include "psio/QVPS_Flate_EncodeFilter.h"
#include "psio/QVPS_WorkerThread.h"

#include "psutil/QVPSAtom.h"
#include "util/Exceptions.h"
#include "xml/inc/QV_XMLBasedObject.h"
#include "xml/inc/QV_XMLNameCheck.h"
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

}  // namespace

QV_QuorinWriter::QV_QuorinWriter(QVPS_OutputStream& target, int flags)
    : QVPSBinDataWriter(target), flags(flags), target(&target)
{
    WriteHeader(std::string((flags & 2) ? QV_QuorinZipMagic : QV_QuorinMagic));
    if (flags & 2) {
        filter = new QVPS_Flate_EncodeFilter(&target, 5, false);
        // Past this much raw output deflate pays for a thread of its own:
        // it then overlaps the rest of the walk over the tree.
        if (QVPS_WorkerThread::SeveralProcessors())
            filter->UseWorkerAbove(QV_QuorinDeflateWorkerThreshold);
        SetOutput(filter);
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
    target->Flush();
}

const QVPSAtom* QV_QuorinWriter::declaredPrefix(const QV_XMLNameSpace* ns)
{
    // A stream binds a prefix once and for good, so a found one can be kept.
    if (ns == lastDeclared)
        return lastPrefix;
    const QVPSAtom* prefix = declared.find(ns);
    if (prefix != nullptr) {
        lastDeclared = ns;
        lastPrefix = prefix;
    }
    return prefix;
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

void QV_QuorinWriter::declarePrefix(const QV_XMLNameSpace* ns)
{
    if (ns == nullptr || declaredPrefix(ns) != nullptr)
        return;
    const QVPSAtom* prefix = declared.prefixFor(ns);
    WriteBDLen(1, QV_QuorinTagNameSpace);
    PutAtom(QVPSAtomRef(xmlnsAtom()));
    PutAtom(QVPSAtomRef(prefix));
    PutUnicodeString(ns->getURI().GetValue().GetText());
}

void QV_QuorinWriter::writeName(const QV_XMLQName& name, bool attribute)
{
    const QV_XMLNameSpace* ns = name.getNameSpace();
    const QVPSAtom* prefix = EmptyAtom();
    if (ns != currentNameSpace) {
        // The reader gives an empty prefix the current namespace.
        if (ns == nullptr)
            throw QVS::Exception(u"QV_QuorinWriter: name without namespace in a namespaced element");
        prefix = declaredPrefix(ns);
        if (prefix == nullptr)
            throw QVS::Exception(u"QV_QuorinWriter: namespace without a prefix in this stream");
    } else if (attribute && QV_XMLIsXMLNSText(name.getLocalName()->GetName())) {
        throw QVS::Exception(u"QV_QuorinWriter: attribute would read as a namespace declaration");
    }
    PutAtom(QVPSAtomRef(prefix));
    PutAtom(QVPSAtomRef(name.getLocalName()));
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
    } else if (ns != currentNameSpace && (ns == nullptr || declaredPrefix(ns) == nullptr)) {
        // No prefix of this stream names the element's namespace (none at
        // all, or one the stream never bound): the reader learns it from a
        // default declaration, which the empty prefix of the start record
        // then means.
        writeDefaultDeclaration(ns);
        currentNameSpace = ns;
    }
    // The element's attributes are read right after its start record, so
    // every prefix they need is bound before it.
    struct Bind {
        QV_QuorinWriter* writer;
        const QV_XMLNameSpace* elementNameSpace;
    } bind{this, ns};
    element.xboVisitAttributeNames(
        [](void* context, const QV_XMLQName& name) {
            const Bind& b = *static_cast<const Bind*>(context);
            const QV_XMLNameSpace* attributeNs = name.getNameSpace();
            if (attributeNs != nullptr && attributeNs != b.elementNameSpace)
                b.writer->declarePrefix(attributeNs);
        },
        &bind);
    WriteBDLen(1, QV_QuorinTagStartElement);
    writeName(element.getClassID(), false);
    currentNameSpace = ns;
    attributeNames.clear();
}

void QV_QuorinWriter::writeAttribute(const QV_XMLQName& name, const XMLPD_Base& value)
{
    // The tree cannot come from a reader, which refuses such a stream.
    if (!attributeNames.insert(name))
        throw QVS::Exception(u"QV_QuorinWriter: two attributes of one element have one name");
    WriteBDLen(1, QV_QuorinTagAttribute);
    writeName(name, true);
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
