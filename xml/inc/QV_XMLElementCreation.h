#pragma once

class QV_QuorinParser;
class QV_XMLAttributeList;
class QV_XMLBasedObject;
class QV_XMLQName;

// The element a reader meets, built by the factory that the class registry
// holds for its name, or a generic node (with a trace) for a name that none
// claims; the registry's observer hears of either. The XML text reader
// passes the start tag's attributes, the binary reader itself: the element
// takes its attributes from them.
QV_XMLBasedObject* QV_XMLCreateElement(const QV_XMLQName& name, QV_XMLAttributeList& attributes);
QV_XMLBasedObject* QV_XMLCreateElement(const QV_XMLQName& name, QV_QuorinParser& parser);
