#pragma once

#include <memory>
#include <vector>

#include "xml/inc/QV_XMLBasedObject_DOM.h"

class QV_QuorinParser;
class QV_QuorinWriter;
class QV_XMLWriter;
class XMLPD_Base;

// The tables that describe one generated element class. The behaviour that
// every generated class shares is written once, below, over these tables; a
// generated class holds its members and one table of each kind.

// One attribute: its name global and how to reach its member. Written when
// the value is present (created on first set) or set (inline); listed by
// xboGetAttributeNames when required or written.
struct QV_XMLGeneratedAttribute {
    const QV_XMLQName* name;
    bool required;
    bool firstSet;
    // The member's value; null for a value created on first set that is absent.
    XMLPD_Base* (*value)(QV_XMLBasedObject_DOM& element);
    void (*readBinary)(QV_XMLBasedObject_DOM& element, QV_QuorinParser& parser);
    void (*readText)(QV_XMLBasedObject_DOM& element, const char16_t* text);
    void (*copy)(QV_XMLBasedObject_DOM& target, const QV_XMLBasedObject_DOM& source);
};

// One kind of typed child. The class id is fetched when a child is offered,
// never copied, so a member may hold a class of a schema unit that starts later.
struct QV_XMLGeneratedChild {
    const QV_XMLQName& (*classID)();
    unsigned (*count)(const QV_XMLBasedObject_DOM& element);
    QV_XMLBasedObject* (*at)(const QV_XMLBasedObject_DOM& element, unsigned index);
    // Appends to a list; replaces (and deletes) what a single member held.
    void (*take)(QV_XMLBasedObject_DOM& element, QV_XMLBasedObject* child);
};

// One class: its own members; base is the schema base class's table (null for
// a class derived directly from QV_XMLBasedObject_DOM). Walks go over the own
// members first, then the base's.
struct QV_XMLGeneratedClassInfo {
    const QV_XMLQName* classID;
    const QV_XMLGeneratedClassInfo* base;
    const QV_XMLGeneratedAttribute* attributes;
    unsigned attributeCount;
    const QV_XMLGeneratedChild* children;
    unsigned childCount;
};

// The shared operations. `info` is the most derived class's table except for
// QV_XMLGeneratedValidate and QV_XMLGeneratedCopy, which act on one class's own
// declarations only.
bool QV_XMLGeneratedIsA(const QV_XMLGeneratedClassInfo& info, const QV_XMLQName& classID);
bool QV_XMLGeneratedIsEqual(const QV_XMLGeneratedClassInfo& info, const QV_XMLBasedObject_DOM& element,
                            const QV_XMLBasedObject& other);
QV_XMLBasedObject* QV_XMLGeneratedAddChild(const QV_XMLGeneratedClassInfo& info, QV_XMLBasedObject_DOM& element,
                                           QV_XMLBasedObject* child);
void QV_XMLGeneratedWriteXML(const QV_XMLGeneratedClassInfo& info, const QV_XMLBasedObject_DOM& element,
                             QV_XMLWriter& writer);
void QV_XMLGeneratedWriteBinary(const QV_XMLGeneratedClassInfo& info, const QV_XMLBasedObject_DOM& element,
                                QV_QuorinWriter& writer);
void QV_XMLGeneratedValidate(const QV_XMLGeneratedClassInfo& own, const QV_XMLBasedObject_DOM& element);
bool QV_XMLGeneratedHandleAttribute(const QV_XMLGeneratedClassInfo& info, QV_XMLBasedObject_DOM& element,
                                    const QV_XMLQName& name, QV_QuorinParser& parser);
bool QV_XMLGeneratedHandleXMLAttribute(const QV_XMLGeneratedClassInfo& info, QV_XMLBasedObject_DOM& element,
                                       const QV_XMLQName& name, const char16_t* text);
void QV_XMLGeneratedClear(const QV_XMLGeneratedClassInfo& info, QV_XMLBasedObject_DOM& element, bool attributes,
                          bool children);
void QV_XMLGeneratedGetAttributeNames(const QV_XMLGeneratedClassInfo& info, const QV_XMLBasedObject_DOM& element,
                                      std::vector<QV_XMLQName>& names);
void QV_XMLGeneratedVisitAttributeNames(const QV_XMLGeneratedClassInfo& info, const QV_XMLBasedObject_DOM& element,
                                        QV_XMLBasedObject::AttributeNameVisitor visit, void* context);
XMLPD_Base* QV_XMLGeneratedGetAttribute(const QV_XMLGeneratedClassInfo& info, QV_XMLBasedObject_DOM& element,
                                        const QV_XMLQName& name);
unsigned QV_XMLGeneratedGetChildCount(const QV_XMLGeneratedClassInfo& info, const QV_XMLBasedObject_DOM& element);
QV_XMLBasedObject* QV_XMLGeneratedGetChild(const QV_XMLGeneratedClassInfo& info,
                                           const QV_XMLBasedObject_DOM& element, unsigned index);
// Copies one class's own attributes and clones its own typed children into
// target (leaving out children whose class id is in `excluded`, when given).
void QV_XMLGeneratedCopy(const QV_XMLGeneratedClassInfo& own, QV_XMLBasedObject_DOM& target,
                         const QV_XMLBasedObject_DOM& source, const QV_XMLQNameSet* excluded);

// Table entries, made from a pointer to the member (inline value, value
// created on first set, typed child holder).

template <auto Member>
struct QV_XMLGeneratedMemberOf;
template <class C, class T, T C::*Member>
struct QV_XMLGeneratedMemberOf<Member> {
    typedef C Class;
    typedef T Type;
    static T& of(QV_XMLBasedObject_DOM& e) { return static_cast<C&>(e).*Member; }
    static const T& of(const QV_XMLBasedObject_DOM& e) { return static_cast<const C&>(e).*Member; }
};

template <auto Member>
constexpr QV_XMLGeneratedAttribute QV_XMLGeneratedInline(const QV_XMLQName* name, bool required) {
    typedef QV_XMLGeneratedMemberOf<Member> M;
    return {name,
            required,
            false,
            [](QV_XMLBasedObject_DOM& e) -> XMLPD_Base* { return &M::of(e); },
            [](QV_XMLBasedObject_DOM& e, QV_QuorinParser& p) { M::of(e) = p; },
            [](QV_XMLBasedObject_DOM& e, const char16_t* t) { M::of(e) = t; },
            [](QV_XMLBasedObject_DOM& d, const QV_XMLBasedObject_DOM& s) { M::of(d) = M::of(s); }};
}

template <auto Member>
constexpr QV_XMLGeneratedAttribute QV_XMLGeneratedFirstSet(const QV_XMLQName* name, bool required) {
    typedef QV_XMLGeneratedMemberOf<Member> M;
    typedef typename M::Type::element_type V;
    return {name,
            required,
            true,
            [](QV_XMLBasedObject_DOM& e) -> XMLPD_Base* { return M::of(e).get(); },
            [](QV_XMLBasedObject_DOM& e, QV_QuorinParser& p) {
                std::unique_ptr<V>& v = M::of(e);
                if (!v) v.reset(new V());
                *v = p;
            },
            [](QV_XMLBasedObject_DOM& e, const char16_t* t) {
                std::unique_ptr<V>& v = M::of(e);
                // A refused text leaves an absent value absent.
                if (v)
                    *v = t;
                else
                    v.reset(new V(t));
            },
            [](QV_XMLBasedObject_DOM& d, const QV_XMLBasedObject_DOM& s) {
                const std::unique_ptr<V>& from = M::of(s);
                M::of(d).reset(from ? new V(*from) : nullptr);
            }};
}

template <auto Member>
constexpr QV_XMLGeneratedChild QV_XMLGeneratedChildOf() {
    typedef QV_XMLGeneratedMemberOf<Member> M;
    typedef typename M::Type::value_type V;
    return {&V::staticClassID,
            [](const QV_XMLBasedObject_DOM& e) { return M::of(e).count(); },
            [](const QV_XMLBasedObject_DOM& e, unsigned i) -> QV_XMLBasedObject* { return M::of(e).at(i); },
            [](QV_XMLBasedObject_DOM& e, QV_XMLBasedObject* c) { M::of(e).take(static_cast<V*>(c)); }};
}
