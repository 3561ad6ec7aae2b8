#pragma once

#include <vector>

#include "xml/inc/QV_XMLObjectPool.h"
#include "xml/inc/QV_XMLQName.h"
#include "xml/inc/QV_XMLQNameInterning.h"
#include "xml/inc/XMLPD_WString.h"

class QV_XMLWriter;
class QV_QuorinWriter;
class QV_QuorinParser;
class QV_XMLAttributeList;

// The abstract bound element object: class id (the element's qualified name)
// and a non-owning parent pointer, plus the bound-object interface that the
// parsers, writers and generated classes use (the element's text included).
class QV_XMLBasedObject {
public:
    // Trees hold hundreds of thousands of elements: see QV_XMLObjectPool.
    QV_XML_POOLED_ALLOCATION
    virtual ~QV_XMLBasedObject();

    virtual bool xboIsEqual(const QV_XMLBasedObject& other) const = 0;
    virtual QV_XMLBasedObject* xboClone() const = 0;
    virtual QV_XMLBasedObject* xboCloneExcluding(const QV_XMLQNameSet& excluded) const;
    virtual QV_XMLBasedObject* xboAddChild(QV_XMLBasedObject* child) = 0;
    virtual void xboEndElement() = 0;
    virtual void xboWriteXML(QV_XMLWriter& writer) const = 0;
    virtual void xboWriteBinary(QV_QuorinWriter& writer) const = 0;
    virtual void xboValidate() const;
    virtual QV_XMLQName xboGetClassID() const;
    virtual bool xboIsA(const QV_XMLQName& classID) const;
    virtual bool xboHandleAttribute(const QV_XMLQName& name, QV_QuorinParser& parser) = 0;
    virtual bool xboHandleXMLAttribute(const QV_XMLQName& name, const char16_t* value) = 0;
    virtual void xboHandleAttributes(QV_QuorinParser& parser);
    virtual void xboHandleXMLAttributes(QV_XMLAttributeList& attributes);
    virtual void xboClear(bool attributes, bool children) = 0;
    virtual void xboGetAttributeNames(std::vector<QV_XMLQName>& names) const = 0;
    // Hands the names of xboGetAttributeNames to visit, in its order, without
    // gathering them: a writer walking a whole tree asks every element.
    using AttributeNameVisitor = void (*)(void* context, const QV_XMLQName& name);
    virtual void xboVisitAttributeNames(AttributeNameVisitor visit, void* context) const;
    virtual XMLPD_Base* xboGetAttribute(const QV_XMLQName& name) = 0;
    virtual const XMLPD_Base* xboGetAttribute(const QV_XMLQName& name) const = 0;
    virtual unsigned xboGetChildCount() const = 0;
    virtual QV_XMLBasedObject* xboGetChild(unsigned index) = 0;
    virtual const QV_XMLBasedObject* xboGetChild(unsigned index) const = 0;

    // "XMLBasedObject", no namespace.
    static const QV_XMLQName& staticClassID();

    // The class id this element was created with (the tag the writers use).
    const QV_XMLQName& getClassID() const { return *classID; }
    const QV_XMLNameSpace* getNameSpace() const { return classID->nameSpace; }
    QV_XMLBasedObject* getParent() const { return parent; }
    void setParent(QV_XMLBasedObject* p) { parent = p; }
    // The element's text. An element that never held any keeps none: the
    // const reader sees an empty value shared by all such elements, and the
    // first non-const call makes the element's own.
    virtual const XMLPD_WString& getText() const = 0;
    virtual XMLPD_WString& getText() = 0;

protected:
    explicit QV_XMLBasedObject(const QV_XMLQName& id) : classID(&QV_XMLInternQName(id)) {}
    QV_XMLBasedObject(const QV_XMLBasedObject& other);
    QV_XMLBasedObject& operator=(const QV_XMLBasedObject&) = delete;

    const QV_XMLQName* classID;   // the process-wide copy: one word per element
    QV_XMLBasedObject* parent = nullptr;
};

// Walks an element's attribute names: stands before the first; next()
// advances and answers whether a name is there; current() gives it.
class QV_XMLAttributeNameIterator {
public:
    explicit QV_XMLAttributeNameIterator(const QV_XMLBasedObject& element);
    bool next();
    const QV_XMLQName& current() const { return names[position]; }

private:
    std::vector<QV_XMLQName> names;
    size_t position;
};
