/*
 * Implements the generic element operations of generated classes from their class tables. Each
 * Info lists one class's attributes, reached through value accessors, and its typed child members,
 * reached through count, at and take, and links to the Info of its schema base class. Most
 * operations walk that chain from the own class down, then fall back to the QV_XMLBasedObject_DOM
 * implementation for attributes and children no member claims. Validate and Copy handle only the
 * level they are given. Attribute values are XMLPD_Base objects that may be absent.
 */
#include "xml/inc/QV_XMLGeneratedClassInfo.h"

#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLWriter.h"
#include "xml/inc/XMLPD_Base.h"

namespace {

typedef QV_XMLGeneratedClassInfo Info;

// Attributes, children and ids are visited own class first, then each schema
// base class in turn.
template <class F>
void eachLevel(const Info& info, F f) {
    for (const Info* level = &info; level != nullptr; level = level->base) f(*level);
}

// Returns the attribute's value object for e, or null when the accessor has none; the accessor
// takes a mutable element, hence the cast.
const XMLPD_Base* valueOf(const QV_XMLGeneratedAttribute& a, const QV_XMLBasedObject_DOM& e) {
    return a.value(const_cast<QV_XMLBasedObject_DOM&>(e));
}

bool isWritten(const QV_XMLGeneratedAttribute& a, const QV_XMLBasedObject_DOM& e) {
    const XMLPD_Base* v = valueOf(a, e);
    // With firstSet, a present value object is written; otherwise the value must also report
    // IsSet.
    return a.firstSet ? v != nullptr : v->IsSet();
}

const QV_XMLGeneratedAttribute* findAttribute(const Info& info, const QV_XMLQName& name) {
    for (const Info* level = &info; level != nullptr; level = level->base)
        for (unsigned i = 0; i < level->attributeCount; ++i)
            if (*level->attributes[i].name == name) return &level->attributes[i];
    return nullptr;
}

unsigned typedChildCount(const Info& info, const QV_XMLBasedObject_DOM& e) {
    unsigned n = 0;
    eachLevel(info, [&](const Info& level) {
        // Example: members holding 2 and 3 children on the own level and 1 on the base give 6.
        for (unsigned i = 0; i < level.childCount; ++i) n += level.children[i].count(e);
    });
    return n;
}

// Every typed child of every member, in declaration order.
template <class F>
void eachTypedChild(const Info& info, const QV_XMLBasedObject_DOM& e, F f) {
    eachLevel(info, [&](const Info& level) {
        for (unsigned i = 0; i < level.childCount; ++i) {
            const QV_XMLGeneratedChild& ch = level.children[i];
            const unsigned n = ch.count(e);
            for (unsigned k = 0; k < n; ++k) f(ch.at(e, k));
        }
    });
}

}  // namespace

bool QV_XMLGeneratedIsA(const Info& info, const QV_XMLQName& classID) {
    for (const Info* level = &info; level != nullptr; level = level->base)
        if (*level->classID == classID) return true;
    return false;
}

bool QV_XMLGeneratedIsEqual(const Info& info, const QV_XMLBasedObject_DOM& element, const QV_XMLBasedObject& other) {
    for (const Info* level = &info; level != nullptr; level = level->base) {
        // The other object must be of every class on the chain, not just the top one.
        if (!other.xboIsA(*level->classID)) return false;
        // Answering xboIsA for this level's class id makes other an object of
        // that generated class, so the level's accessors apply to it.
        const QV_XMLBasedObject_DOM& o = static_cast<const QV_XMLBasedObject_DOM&>(other);
        for (unsigned i = 0; i < level->attributeCount; ++i) {
            const QV_XMLGeneratedAttribute& a = level->attributes[i];
            const XMLPD_Base* mine = valueOf(a, element);
            const XMLPD_Base* theirs = valueOf(a, o);
            // Two absent values are equal; one absent and one present are not.
            if (mine == nullptr || theirs == nullptr) {
                if (mine != theirs) return false;
            } else if (!mine->IsEqual(*theirs)) {
                return false;
            }
        }
        // Same size, and each child of ours equal to some child of theirs:
        // order is ignored and matches are not consumed. For a single member
        // this is: both absent, or both present and equal.
        for (unsigned i = 0; i < level->childCount; ++i) {
            const QV_XMLGeneratedChild& ch = level->children[i];
            const unsigned n = ch.count(element);
            if (n != ch.count(o)) return false;
            for (unsigned k = 0; k < n; ++k) {
                const QV_XMLBasedObject* mine = ch.at(element, k);
                bool found = false;
                for (unsigned j = 0; j < n && !found; ++j) found = mine->xboIsEqual(*ch.at(o, j));
                if (!found) return false;
            }
        }
    }
    // Whatever the DOM base compares is checked last, after all typed levels match.
    return element.xboIsEqualDOM(static_cast<const QV_XMLBasedObject_DOM&>(other));
}

QV_XMLBasedObject* QV_XMLGeneratedAddChild(const Info& info, QV_XMLBasedObject_DOM& element,
                                           QV_XMLBasedObject* child) {
    if (child == nullptr) return nullptr;
    for (const Info* level = &info; level != nullptr; level = level->base) {
        for (unsigned i = 0; i < level->childCount; ++i) {
            const QV_XMLGeneratedChild& ch = level->children[i];
            // The child goes to the first member, own class first, whose class id it is a kind of;
            // with a derived and a base member on one level, a derived child lands in whichever is
            // listed first.
            if (child->xboIsA(ch.classID())) {
                ch.take(element, child);
                child->setParent(&element);
                return child;
            }
        }
    }
    // Children that no typed member accepts are kept by the DOM base.
    return element.QV_XMLBasedObject_DOM::xboAddChild(child);
}

void QV_XMLGeneratedWriteXML(const Info& info, const QV_XMLBasedObject_DOM& element, QV_XMLWriter& writer) {
    // Order: typed attributes, DOM attributes, the start tag closed with the content count, then
    // text, typed children, DOM children and the end tag.
    writer.writeStartTag(element);
    unsigned declaredChildren = 0;
    eachLevel(info, [&](const Info& level) {
        for (unsigned i = 0; i < level.attributeCount; ++i) {
            const QV_XMLGeneratedAttribute& a = level.attributes[i];
            if (isWritten(a, element)) writer.writeAttribute(*a.name, *valueOf(a, element));
        }
        declaredChildren += level.childCount;
    });
    element.xboWriteAttributesXML(writer);
    // Typed child members count as content whether or not they hold a child,
    // so a class with any is never written as an empty element.
    const int count = static_cast<int>(element.QV_XMLBasedObject_DOM::xboGetChildCount() +
                                       (element.getText().IsSet() ? 1u : 0u) + declaredChildren);
    writer.closeStartTag(element, count);
    // With a count of zero, nothing more is written here.
    if (count == 0) return;
    element.xboWriteTextXML(writer);
    eachTypedChild(info, element, [&](const QV_XMLBasedObject* c) { c->xboWriteXML(writer); });
    element.xboWriteChildrenXML(writer);
    writer.writeEndTag(element, count);
}

void QV_XMLGeneratedWriteBinary(const Info& info, const QV_XMLBasedObject_DOM& element, QV_QuorinWriter& writer) {
    writer.writeStartTag(element);
    eachLevel(info, [&](const Info& level) {
        for (unsigned i = 0; i < level.attributeCount; ++i) {
            const QV_XMLGeneratedAttribute& a = level.attributes[i];
            if (isWritten(a, element)) writer.writeAttribute(*a.name, *valueOf(a, element));
        }
    });
    element.xboWriteAttributesBinary(writer);
    // Unlike the XML form, text follows the children and no content count is passed.
    eachTypedChild(info, element, [&](const QV_XMLBasedObject* c) { c->xboWriteBinary(writer); });
    element.xboWriteChildrenBinary(writer);
    element.xboWriteTextBinary(writer);
    writer.writeEndTag(element);
}

void QV_XMLGeneratedValidate(const Info& own, const QV_XMLBasedObject_DOM& element) {
    // Checks only this level's members; a required attribute that is absent or unset throws the
    // int 0.
    for (unsigned i = 0; i < own.attributeCount; ++i) {
        const QV_XMLGeneratedAttribute& a = own.attributes[i];
        if (!a.required) continue;
        const XMLPD_Base* v = valueOf(a, element);
        if (v == nullptr || !v->IsSet()) throw 0;
    }
    for (unsigned i = 0; i < own.childCount; ++i) {
        const QV_XMLGeneratedChild& ch = own.children[i];
        const unsigned n = ch.count(element);
        // Each typed child validates itself through xboValidate.
        for (unsigned k = 0; k < n; ++k) ch.at(element, k)->xboValidate();
    }
}

bool QV_XMLGeneratedHandleAttribute(const Info& info, QV_XMLBasedObject_DOM& element, const QV_XMLQName& name,
                                    QV_QuorinParser& parser) {
    const QV_XMLGeneratedAttribute* a = findAttribute(info, name);
    // False tells the caller the name is no typed attribute, so it can handle it another way.
    if (a == nullptr) return false;
    a->readBinary(element, parser);
    return true;
}

bool QV_XMLGeneratedHandleXMLAttribute(const Info& info, QV_XMLBasedObject_DOM& element, const QV_XMLQName& name,
                                       const char16_t* text) {
    const QV_XMLGeneratedAttribute* a = findAttribute(info, name);
    if (a == nullptr) return false;
    a->readText(element, text);
    return true;
}

void QV_XMLGeneratedClear(const Info& info, QV_XMLBasedObject_DOM& element, bool attributes, bool children) {
    // Typed children are cleared through their own xboClear first; the DOM base clear runs after.
    eachTypedChild(info, element, [&](QV_XMLBasedObject* c) { c->xboClear(attributes, children); });
    element.QV_XMLBasedObject_DOM::xboClear(attributes, children);
}

void QV_XMLGeneratedGetAttributeNames(const Info& info, const QV_XMLBasedObject_DOM& element,
                                      std::vector<QV_XMLQName>& names) {
    QV_XMLGeneratedVisitAttributeNames(
        info, element,
        [](void* context, const QV_XMLQName& name) { static_cast<std::vector<QV_XMLQName>*>(context)->push_back(name); },
        &names);
}

void QV_XMLGeneratedVisitAttributeNames(const Info& info, const QV_XMLBasedObject_DOM& element,
                                        QV_XMLBasedObject::AttributeNameVisitor visit, void* context) {
    eachLevel(info, [&](const Info& level) {
        for (unsigned i = 0; i < level.attributeCount; ++i) {
            const QV_XMLGeneratedAttribute& a = level.attributes[i];
            // Required attributes are named even when unset, so they appear in a listing.
            if (a.required || isWritten(a, element)) visit(context, *a.name);
        }
    });
    element.QV_XMLBasedObject_DOM::xboVisitAttributeNames(visit, context);
}

XMLPD_Base* QV_XMLGeneratedGetAttribute(const Info& info, QV_XMLBasedObject_DOM& element, const QV_XMLQName& name) {
    const QV_XMLGeneratedAttribute* a = findAttribute(info, name);
    // Typed attributes answer first, even when unset; other names go to the DOM base.
    if (a != nullptr) return a->value(element);
    return element.QV_XMLBasedObject_DOM::xboGetAttribute(name);
}

unsigned QV_XMLGeneratedGetChildCount(const Info& info, const QV_XMLBasedObject_DOM& element) {
    return typedChildCount(info, element) + element.QV_XMLBasedObject_DOM::xboGetChildCount();
}

QV_XMLBasedObject* QV_XMLGeneratedGetChild(const Info& info, const QV_XMLBasedObject_DOM& element, unsigned index) {
    for (const Info* level = &info; level != nullptr; level = level->base) {
        for (unsigned i = 0; i < level->childCount; ++i) {
            const QV_XMLGeneratedChild& ch = level->children[i];
            const unsigned n = ch.count(element);
            // Indices count typed children first, in chain order, then DOM children. Example:
            // members holding 2 and 3 map index 4 to the second member's child 2, and index 5 to
            // DOM child 0.
            if (index < n) return ch.at(element, index);
            index -= n;
        }
    }
    return const_cast<QV_XMLBasedObject*>(element.QV_XMLBasedObject_DOM::xboGetChild(index));
}

void QV_XMLGeneratedCopy(const Info& own, QV_XMLBasedObject_DOM& target, const QV_XMLBasedObject_DOM& source,
                         const QV_XMLQNameSet* excluded) {
    for (unsigned i = 0; i < own.attributeCount; ++i) own.attributes[i].copy(target, source);
    for (unsigned i = 0; i < own.childCount; ++i) {
        const QV_XMLGeneratedChild& ch = own.children[i];
        const unsigned n = ch.count(source);
        for (unsigned k = 0; k < n; ++k) {
            const QV_XMLBasedObject* child = ch.at(source, k);
            std::unique_ptr<QV_XMLBasedObject> copy;
            // Without an exclusion set, each child is cloned whole; with one, excluded children
            // are skipped and the rest are cloned with the set passed down.
            if (excluded == nullptr) {
                copy.reset(child->xboClone());
            } else {
                // Exact class ids, not xboIsA: excluding a base class keeps
                // its derived classes.
                if (excluded->count(child->xboGetClassID()) != 0) continue;
                copy.reset(child->xboCloneExcluding(*excluded));
            }
            // The copy is parented to target before it is handed to the member.
            copy->setParent(&target);
            ch.take(target, copy.get());  // owns it from here on; a failing take does not
            copy.release();
        }
    }
}
