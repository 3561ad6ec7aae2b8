#include "xml/inc/QV_XMLBasedObject_DOM.h"

#include <cstring>
#include <new>

#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_QuorinWriter.h"
#include "xml/inc/QV_XMLAttributeList.h"
#include "xml/inc/QV_XMLAttributeTable.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/QV_XMLWriter.h"

namespace {

constexpr uint8_t kAttributeRecord = 3;
constexpr uint32_t kTableSize = 10;

// Growing 1, 2, 4 one child at a time would cost an allocation per step.
uint32_t childCapacity(uint32_t count)
{
    if (count <= 4)
        return count == 0 ? 0 : 4;
    return 1u << (32 - __builtin_clz(count - 1));
}

}  // namespace

void QV_XMLBasedObject_DOM::ChildList::push_back(QV_XMLBasedObject* child)
{
    const uint32_t capacity = childCapacity(count);
    if (count == capacity) {
        if (capacity >= 0x40000000u)
            throw std::bad_alloc();
        const uint32_t grown = capacity == 0 ? 4 : capacity * 2;
        auto** larger =
            static_cast<QV_XMLBasedObject**>(QV_XMLObjectPool::Allocate(grown * sizeof(QV_XMLBasedObject*)));
        if (count > 0)
            std::memcpy(larger, items, count * sizeof(QV_XMLBasedObject*));
        if (items != nullptr)
            QV_XMLObjectPool::Free(items, capacity * sizeof(QV_XMLBasedObject*));
        items = larger;
    }
    items[count++] = child;
}

void QV_XMLBasedObject_DOM::ChildList::release()
{
    if (items != nullptr)
        QV_XMLObjectPool::Free(items, childCapacity(count) * sizeof(QV_XMLBasedObject*));
    items = nullptr;
    count = 0;
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLQName& id) : QV_XMLBasedObject(id) {}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLQName& id, QV_QuorinParser& parser)
    : QV_XMLBasedObject(id)
{
    try {
        xboHandleAttributes(parser);
    } catch (...) {
        delete extraAttributes;
        throw;
    }
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLQName& id, QV_XMLAttributeList& attributes)
    : QV_XMLBasedObject(id)
{
    try {
        xboHandleXMLAttributes(attributes);
    } catch (...) {
        delete extraAttributes;
        throw;
    }
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLBasedObject_DOM& other) : QV_XMLBasedObject(other)
{
    try {
        if (other.extraAttributes != nullptr)
            extraAttributes = new QV_XMLAttributeTable(*other.extraAttributes);
        for (const QV_XMLBasedObject* child : other.children)
            xboAddChild(child->xboClone());
    } catch (...) {
        xboClear(true, true);
        delete extraAttributes;
        throw;
    }
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLBasedObject_DOM& other, const QV_XMLQNameSet& excluded)
    : QV_XMLBasedObject(other)
{
    try {
        if (other.extraAttributes != nullptr)
            extraAttributes = new QV_XMLAttributeTable(*other.extraAttributes);
        for (const QV_XMLBasedObject* child : other.children)
            if (excluded.count(child->xboGetClassID()) == 0)
                xboAddChild(child->xboCloneExcluding(excluded));
    } catch (...) {
        xboClear(true, true);
        delete extraAttributes;
        throw;
    }
}

QV_XMLBasedObject_DOM::~QV_XMLBasedObject_DOM()
{
    delete extraAttributes;
    if (children.size() == 0)
        return;
    // A subtree goes back through this thread's own lists.
    QV_XMLObjectPool::ThreadCache cache;
    for (QV_XMLBasedObject* child : children) {
        child->setParent(nullptr);
        delete child;
    }
}

const QV_XMLQName& QV_XMLBasedObject_DOM::staticClassID()
{
    static const QV_XMLQName id = QV_XMLNameSpaceMgr::instance().getNameFromText("XMLBasedObject_DOM");
    return id;
}

bool QV_XMLBasedObject_DOM::xboIsEqual(const QV_XMLBasedObject& other) const
{
    if (!other.xboIsA(staticClassID()))
        return false;
    const QV_XMLBasedObject_DOM* dom = dynamic_cast<const QV_XMLBasedObject_DOM*>(&other);
    return dom != nullptr && xboIsEqualDOM(*dom);
}

bool QV_XMLBasedObject_DOM::xboIsEqualDOM(const QV_XMLBasedObject_DOM& other) const
{
    if ((extraAttributes == nullptr) != (other.extraAttributes == nullptr))
        return false;
    if (extraAttributes != nullptr) {
        if (extraAttributes->Count() != other.extraAttributes->Count())
            return false;
        for (const QV_XMLAttributeEntry* e : *other.extraAttributes) {
            const QV_XMLAttributeEntry* mine = extraAttributes->Find(e->name);
            if (mine == nullptr || !mine->value.IsEqual(e->value))
                return false;
        }
    }
    if (children.size() != other.children.size())
        return false;
    for (size_t i = 0; i < children.size(); ++i)
        if (!children[i]->xboIsEqual(*other.children[i]))
            return false;
    return text.IsEqual(other.text);
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboClone() const
{
    return new QV_XMLBasedObject_DOM(*this);
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboCloneExcluding(const QV_XMLQNameSet& excluded) const
{
    return new QV_XMLBasedObject_DOM(*this, excluded);
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboAddChild(QV_XMLBasedObject* child)
{
    if (child == nullptr)
        return nullptr;
    children.push_back(child);
    child->setParent(this);
    return child;
}

void QV_XMLBasedObject_DOM::xboEndElement() {}

void QV_XMLBasedObject_DOM::xboWriteXML(QV_XMLWriter& writer) const
{
    writer.writeStartTag(*this);
    xboWriteAttributesXML(writer);
    int content = static_cast<int>(children.size()) + (text.IsSet() ? 1 : 0);
    writer.closeStartTag(*this, content);
    xboWriteChildrenXML(writer);
    if (text.IsSet())
        text.WriteText(writer);
    writer.writeEndTag(*this, content);
}

void QV_XMLBasedObject_DOM::xboWriteBinary(QV_QuorinWriter& writer) const
{
    writer.writeStartTag(*this);
    xboWriteAttributesBinary(writer);
    xboWriteChildrenBinary(writer);
    xboWriteTextBinary(writer);
    writer.writeEndTag(*this);
}

void QV_XMLBasedObject_DOM::xboValidate() const {}

QV_XMLQName QV_XMLBasedObject_DOM::xboGetClassID() const
{
    return staticClassID();
}

bool QV_XMLBasedObject_DOM::xboIsA(const QV_XMLQName& id) const
{
    return id == staticClassID() || id == QV_XMLBasedObject::staticClassID();
}

bool QV_XMLBasedObject_DOM::xboHandleAttribute(const QV_XMLQName&, QV_QuorinParser&)
{
    return false;
}

bool QV_XMLBasedObject_DOM::xboHandleXMLAttribute(const QV_XMLQName&, const char16_t*)
{
    return false;
}

void QV_XMLBasedObject_DOM::xboHandleAttributes(QV_QuorinParser& parser)
{
    // The element's end record always follows, so running out of data here
    // is a truncated stream: the peek reports it.
    while (parser.PeekUChar() == kAttributeRecord) {
        parser.ReadUChar();
        // Resolves the two atoms and refuses a name that could not stand in XML text.
        QV_XMLQName name = parser.ReadAttributeName(classID.nameSpace);
        if (xboHandleAttribute(name, parser))
            continue;
        if (QV_XMLParseObserver* observer = QV_XMLClassRegistry::instance().getObserver())
            observer->unhandledAttribute(true, classID, name);
        XMLPD_WString value;
        if (parser.GetXMLString(value.GetValue()))
            setExtraAttribute(name, std::move(value));
    }
}

void QV_XMLBasedObject_DOM::xboHandleXMLAttributes(QV_XMLAttributeList& attributes)
{
    unsigned n = attributes.getLength();
    for (unsigned i = 0; i < n; ++i) {
        if (attributes.isNameSpaceDeclaration(i))
            continue;
        QV_XMLQName name = attributes.getName(i, classID.nameSpace);
        const char16_t* value = attributes.getValue(i);
        if (xboHandleXMLAttribute(name, value))
            continue;
        if (QV_XMLParseObserver* observer = QV_XMLClassRegistry::instance().getObserver())
            observer->unhandledAttribute(false, classID, name);
        XMLPD_WString text;
        text = value;
        setExtraAttribute(name, std::move(text));
    }
}

void QV_XMLBasedObject_DOM::setExtraAttribute(const QV_XMLQName& name, const XMLPD_WString& value)
{
    if (extraAttributes == nullptr)
        extraAttributes = new QV_XMLAttributeTable(kTableSize);
    extraAttributes->Put(name, value);
}

void QV_XMLBasedObject_DOM::setExtraAttribute(const QV_XMLQName& name, XMLPD_WString&& value)
{
    if (extraAttributes == nullptr)
        extraAttributes = new QV_XMLAttributeTable(kTableSize);
    extraAttributes->Put(name, std::move(value));
}

unsigned QV_XMLBasedObject_DOM::getExtraAttributeCount() const
{
    return extraAttributes != nullptr ? extraAttributes->Count() : 0;
}

void QV_XMLBasedObject_DOM::xboClear(bool attributes, bool clearChildren)
{
    if (attributes && extraAttributes != nullptr && extraAttributes->Count() > 0)
        extraAttributes->Clear();
    if (clearChildren) {
        for (QV_XMLBasedObject* child : children) {
            child->setParent(nullptr);
            delete child;
        }
        children.release();
    }
}

void QV_XMLBasedObject_DOM::xboGetAttributeNames(std::vector<QV_XMLQName>& names) const
{
    if (extraAttributes == nullptr)
        return;
    for (const QV_XMLAttributeEntry* e : *extraAttributes)
        names.push_back(e->name);
}

XMLPD_Base* QV_XMLBasedObject_DOM::xboGetAttribute(const QV_XMLQName& name)
{
    if (extraAttributes == nullptr)
        return nullptr;
    QV_XMLAttributeEntry* e = extraAttributes->Find(name);
    return e != nullptr ? &e->value : nullptr;
}

const XMLPD_Base* QV_XMLBasedObject_DOM::xboGetAttribute(const QV_XMLQName& name) const
{
    return const_cast<QV_XMLBasedObject_DOM*>(this)->xboGetAttribute(name);
}

unsigned QV_XMLBasedObject_DOM::xboGetChildCount() const
{
    return static_cast<unsigned>(children.size());
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboGetChild(unsigned index)
{
    return index < children.size() ? children[index] : nullptr;
}

const QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboGetChild(unsigned index) const
{
    return index < children.size() ? children[index] : nullptr;
}

unsigned QV_XMLBasedObject_DOM::xboWriteAttributesXML(QV_XMLWriter& writer) const
{
    if (extraAttributes == nullptr)
        return 0;
    for (const QV_XMLAttributeEntry* e : *extraAttributes)
        writer.writeAttribute(e->name, e->value);
    return extraAttributes->Count();
}

unsigned QV_XMLBasedObject_DOM::xboWriteAttributesBinary(QV_QuorinWriter& writer) const
{
    if (extraAttributes == nullptr)
        return 0;
    for (const QV_XMLAttributeEntry* e : *extraAttributes)
        writer.writeAttribute(e->name, e->value);
    return extraAttributes->Count();
}

void QV_XMLBasedObject_DOM::xboWriteChildrenXML(QV_XMLWriter& writer) const
{
    for (const QV_XMLBasedObject* child : children)
        child->xboWriteXML(writer);
}

void QV_XMLBasedObject_DOM::xboWriteChildrenBinary(QV_QuorinWriter& writer) const
{
    for (const QV_XMLBasedObject* child : children)
        child->xboWriteBinary(writer);
}

void QV_XMLBasedObject_DOM::xboWriteTextXML(QV_XMLWriter& writer) const
{
    const std::u16string& t = text.GetValue();
    if (t.empty())
        return;
    if (children.flag)
        writer.writeCDATA(t.data(), static_cast<unsigned>(t.size()));
    else
        writer.writeText(t.data(), static_cast<unsigned>(t.size()));
}

void QV_XMLBasedObject_DOM::xboWriteTextBinary(QV_QuorinWriter& writer) const
{
    const std::u16string& t = text.GetValue();
    if (!t.empty())
        writer.writeText(t.data(), static_cast<int>(t.size()));
}

const QV_XMLNameSpace* QV_XMLBasedObject_DOM::xboGetParentNameSpace() const
{
    return parent != nullptr ? parent->getClassID().nameSpace : classID.nameSpace;
}
