/*
 * A mixin that gives a generated element class every virtual of the element interface by
 * forwarding each call, with `*this`, to a free function that takes Self's static class table from
 * `Self::classInfo()`. Self must supply `classID`, `classInfo()`, constructors from an attribute
 * list and from a binary parser, a copy constructor, and a copy constructor that takes an
 * excluded-name set. The two static factories build a fresh Self, and the clone overrides rely on
 * Self's own constructors so that Self's members are copied too.
 */
#pragma once

#include "xml/inc/QV_XMLBasedObject_DOM.h"
#include "xml/inc/QV_XMLGeneratedClassInfo.h"
#include "xml/inc/QV_XMLGeneratedMembers.h"
#include "xml/inc/QV_XMLGeneratedRegistration.h"

class QV_XMLAttributeList;

// The operations that every generated element class shares, bound to the
// class's tables. Self is the generated class (with static `classID` and
// `classInfo()`); Base is QV_XMLBasedObject_DOM or a schema base class.
// Attribute intake stays with QV_XMLBasedObject_DOM, which offers each
// attribute to xboHandleAttribute / xboHandleXMLAttribute below.
template <class Self, class Base>
class QV_XMLGeneratedObject : public Base {
public:
    static const QV_XMLQName& staticClassID() { return Self::classID; }

    // The name argument is ignored: each call allocates a new Self built from the attributes, and
    // the caller owns it.
    static QV_XMLBasedObject* createFromXML(const QV_XMLQName&, QV_XMLAttributeList& attributes) {
        return new Self(attributes);
    }
    static QV_XMLBasedObject* createFromBinary(const QV_XMLQName&, QV_QuorinParser& parser) {
        return new Self(parser);
    }

    bool xboIsEqual(const QV_XMLBasedObject& other) const override {
        return QV_XMLGeneratedIsEqual(Self::classInfo(), *this, other);
    }
    // The cast to Self makes Self's copy constructor run, so that the clone carries the derived
    // class's typed members and not just Base's.
    QV_XMLBasedObject* xboClone() const override { return new Self(static_cast<const Self&>(*this)); }
    QV_XMLBasedObject* xboCloneExcluding(const QV_XMLQNameSet& excluded) const override {
        return new Self(static_cast<const Self&>(*this), excluded);
    }
    QV_XMLBasedObject* xboAddChild(QV_XMLBasedObject* child) override {
        return QV_XMLGeneratedAddChild(Self::classInfo(), *this, child);
    }
    void xboWriteXML(QV_XMLWriter& writer) const override {
        QV_XMLGeneratedWriteXML(Self::classInfo(), *this, writer);
    }
    void xboWriteBinary(QV_QuorinWriter& writer) const override {
        QV_XMLGeneratedWriteBinary(Self::classInfo(), *this, writer);
    }
    // Only the class's own declarations: a schema base class's required
    // attributes and typed children are not validated through a derived class.
    void xboValidate() const override { QV_XMLGeneratedValidate(Self::classInfo(), *this); }
    QV_XMLQName xboGetClassID() const override { return Self::classID; }
    // The class table is asked first; on a miss, QV_XMLBasedObject_DOM's test is called by its
    // qualified name, not through Base's override.
    bool xboIsA(const QV_XMLQName& classID) const override {
        return QV_XMLGeneratedIsA(Self::classInfo(), classID) || QV_XMLBasedObject_DOM::xboIsA(classID);
    }
    bool xboHandleAttribute(const QV_XMLQName& name, QV_QuorinParser& parser) override {
        return QV_XMLGeneratedHandleAttribute(Self::classInfo(), *this, name, parser);
    }
    bool xboHandleXMLAttribute(const QV_XMLQName& name, const char16_t* value) override {
        return QV_XMLGeneratedHandleXMLAttribute(Self::classInfo(), *this, name, value);
    }
    void xboClear(bool attributes, bool children) override {
        QV_XMLGeneratedClear(Self::classInfo(), *this, attributes, children);
    }
    void xboGetAttributeNames(std::vector<QV_XMLQName>& names) const override {
        QV_XMLGeneratedGetAttributeNames(Self::classInfo(), *this, names);
    }
    void xboVisitAttributeNames(QV_XMLBasedObject::AttributeNameVisitor visit, void* context) const override {
        QV_XMLGeneratedVisitAttributeNames(Self::classInfo(), *this, visit, context);
    }
    XMLPD_Base* xboGetAttribute(const QV_XMLQName& name) override {
        return QV_XMLGeneratedGetAttribute(Self::classInfo(), *this, name);
    }
    // The const overload goes through the non-const helper by casting away const, then hands back
    // the result as const.
    const XMLPD_Base* xboGetAttribute(const QV_XMLQName& name) const override {
        return QV_XMLGeneratedGetAttribute(Self::classInfo(), const_cast<QV_XMLGeneratedObject&>(*this), name);
    }
    unsigned xboGetChildCount() const override { return QV_XMLGeneratedGetChildCount(Self::classInfo(), *this); }
    QV_XMLBasedObject* xboGetChild(unsigned index) override {
        return QV_XMLGeneratedGetChild(Self::classInfo(), *this, index);
    }
    const QV_XMLBasedObject* xboGetChild(unsigned index) const override {
        return QV_XMLGeneratedGetChild(Self::classInfo(), *this, index);
    }

protected:
    // Protected, so only Self builds one; the class ID goes on to Base unchanged.
    explicit QV_XMLGeneratedObject(const QV_XMLQName& classID) : Base(classID) {}
    QV_XMLGeneratedObject(const QV_XMLGeneratedObject& source) : Base(source) {}
    // Base receives the excluded set with the source; Self's own constructor handles its members.
    QV_XMLGeneratedObject(const QV_XMLGeneratedObject& source, const QV_XMLQNameSet& excluded)
        : Base(source, excluded) {}
};
