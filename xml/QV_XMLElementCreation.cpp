/*
 * Turns a parsed element name into an object. The XML overload uses the registry's text factory
 * with the attribute list, and the binary overload uses the binary factory with the parser.
 */
#include "xml/inc/QV_XMLElementCreation.h"

#include <cstdint>

#include "util/Tracer.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_XMLAttributeList.h"
#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLQNameUtil.h"

namespace {

template <class Source, class Factory>
QV_XMLBasedObject* create(const QV_XMLQName& name, Source& source, Factory factory, bool binary,
                          const char* unknownTrace, int32_t traceLine)
{
    QV_XMLParseObserver* observer = QV_XMLClassRegistry::instance().getObserver();
    // The observer, when set, is told of each element either as created by a factory or as
    // unknown, with binary marking the binary format.
    if (factory != nullptr) {
        if (observer != nullptr)
            observer->elementCreated(binary, name);
        return factory(name, source);
    }
    if (observer != nullptr)
        observer->unknownElement(binary, name);
    QVS_TRACE_SYSTEM(QVS::TRACE_UNKNOWN, "QV_XMLBasedObjectParser", traceLine, unknownTrace << QNameToString(name));
    // Names with no registered factory become generic DOM objects, so parsing continues.
    return new QV_XMLBasedObject_DOM(name, source);
}

}  // namespace

QV_XMLBasedObject* QV_XMLCreateElement(const QV_XMLQName& name, QV_XMLAttributeList& attributes)
{
    return create(name, attributes, QV_XMLClassRegistry::instance().findXMLFactory(name), false,
                  "XML Parse Unknown Element ", 188);
}

QV_XMLBasedObject* QV_XMLCreateElement(const QV_XMLQName& name, QV_QuorinParser& parser)
{
    return create(name, parser, QV_XMLClassRegistry::instance().findBinaryFactory(name), true,
                  "QUORIN Parse Unknown Element ", 562);
}
