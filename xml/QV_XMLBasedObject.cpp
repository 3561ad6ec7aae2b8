/*
 * Supplies the default behaviour of the objects built from XML. Each object's class ID is the name
 * "XMLBasedObject", a clone that excludes names falls back to a full clone, and validation does
 * nothing. XML attributes are resolved against the class ID's namespace and handed one by one to
 * xboHandleXMLAttribute, while the binary handler traces and throws. Attribute names are listed
 * through xboGetAttributeNames, both by the visitor and by the iterator.
 */
#include "xml/inc/QV_XMLBasedObject.h"

#include "util/Tracer.h"
#include "xml/inc/QV_XMLAttributeList.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

QV_XMLBasedObject::~QV_XMLBasedObject() = default;

// A copy keeps only the class ID.
QV_XMLBasedObject::QV_XMLBasedObject(const QV_XMLBasedObject& other) : classID(other.classID) {}

const QV_XMLQName& QV_XMLBasedObject::staticClassID()
{
    // The name is looked up once, on the first call.
    static const QV_XMLQName id = QV_XMLNameSpaceMgr::instance().getNameFromText("XMLBasedObject");
    return id;
}

QV_XMLBasedObject* QV_XMLBasedObject::xboCloneExcluding(const QV_XMLQNameSet&) const
{
    return xboClone();
}

void QV_XMLBasedObject::xboValidate() const {}

QV_XMLQName QV_XMLBasedObject::xboGetClassID() const
{
    return staticClassID();
}

bool QV_XMLBasedObject::xboIsA(const QV_XMLQName& id) const
{
    return id == staticClassID();
}

void QV_XMLBasedObject::xboHandleAttributes(QV_QuorinParser&)
{
    QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "QV_XMLBasedObject", 198,
                     "Calling QV_XMLBasedObject::xboHandleAttributes(QV_QuorinParser& _parser)");
    // What is thrown is the int 0, not an exception object.
    throw 0;
}

void QV_XMLBasedObject::xboHandleXMLAttributes(QV_XMLAttributeList& attributes)
{
    unsigned n = attributes.getLength();
    for (unsigned i = 0; i < n; ++i) {
        if (attributes.isNameSpaceDeclaration(i))
            continue;
        // Unprefixed names take the namespace of the object's class ID; names already resolved for
        // that namespace come from the list's cache.
        xboHandleXMLAttribute(attributes.getName(i, classID->nameSpace), attributes.getValue(i));
    }
}

void QV_XMLBasedObject::xboVisitAttributeNames(AttributeNameVisitor visit, void* context) const
{
    std::vector<QV_XMLQName> names;
    xboGetAttributeNames(names);
    for (const QV_XMLQName& name : names)
        visit(context, name);
}

QV_XMLAttributeNameIterator::QV_XMLAttributeNameIterator(const QV_XMLBasedObject& element)
    : position(static_cast<size_t>(-1))
{
    element.xboGetAttributeNames(names);
}

bool QV_XMLAttributeNameIterator::next()
{
    ++position;
    return position < names.size();
}
