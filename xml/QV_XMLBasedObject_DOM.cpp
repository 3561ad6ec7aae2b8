/*
 * Implements a generic DOM element that keeps unrecognized attributes in an attribute table, its
 * own text, and owned child elements, all reached through one tagged word in ChildList. By its low
 * tag bits that word holds one of five things: nothing, a table, a text, a table-and-text Pair, or
 * a pool block whose header is followed by optional table and text slots and then the child
 * pointers. The bit kFlag is kept in every form. Elements are built from the binary stream parser
 * or from an XML attribute list, copied with optional class exclusion, compared, and written
 * through shared walks to the XML text writer and the binary writer. Children are owned:
 * deleteOwned frees table, text and subtree, and the parsing and copying constructors call it
 * before rethrowing.
 */
#include "xml/inc/QV_XMLBasedObject_DOM.h"

#include <cstring>
#include <memory>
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

// Record type compared against the next byte of the binary stream; attribute records are read
// while it matches.
constexpr uint8_t kAttributeRecord = 3;
// Initial size given to a table that attributeTable() creates.
constexpr uint32_t kTableSize = 10;
// Lists up to this size come from the pool's size classes.
constexpr size_t kShrinkBelow = 512;

// An element's own text: most elements have none, so it is made apart.
XMLPD_WString* NewText()
{
    // Placement-constructs into a pool block of exactly sizeof(XMLPD_WString); DeleteText frees
    // with that same size.
    return new (QV_XMLObjectPool::Allocate(sizeof(XMLPD_WString))) XMLPD_WString();
}

void DeleteText(XMLPD_WString* x)
{
    if (x == nullptr)
        return;
    x->XMLPD_WString::~XMLPD_WString();
    QV_XMLObjectPool::Free(x, sizeof(XMLPD_WString));
}

}  // namespace

// Moves the list to a new pool block with room for capacity children and, when asked, a table slot
// and a text slot. The marks kHasTable and kHasText ride in the capacity word, so bytesFor and
// later readers know which slots exist. Child pointers are copied, the old block is freed with its
// own size, and kFlag is kept. The allocation comes before any change, so a throw leaves the list
// as it was.
void QV_XMLBasedObject_DOM::ChildList::resize(uint32_t capacity, uintptr_t extra, XMLPD_WString* loose)
{
    Block* old = block();
    const uint32_t count = old != nullptr ? old->count : 0;
    const uint32_t marked = capacity | (extra != 0 ? kHasTable : 0) | (loose != nullptr ? kHasText : 0);
    auto* grown = static_cast<Block*>(QV_XMLObjectPool::Allocate(bytesFor(marked)));
    // The tag bits share this word, so the block address must leave them zero.
    assert((reinterpret_cast<uintptr_t>(grown) & kBits) == 0);
    grown->count = count;
    grown->capacity = marked;
    if (extra != 0)
        *tableSlot(grown) = extra;
    if (loose != nullptr)
        *textSlot(grown) = loose;
    if (count > 0)
        std::memcpy(items(grown), items(old), count * sizeof(QV_XMLBasedObject*));
    if (old != nullptr)
        QV_XMLObjectPool::Free(old, bytesFor(old->capacity));
    bits = reinterpret_cast<uintptr_t>(grown) | (bits & kFlag);
}

// Sets table and text when no block is held; every caller here frees or lacks a block first.
// Alone, each is tagged directly in bits, and a Pair, marked by kPairMark on extra, takes the
// kPair tag with the mark stripped.
void QV_XMLBasedObject_DOM::ChildList::hold(uintptr_t extra, XMLPD_WString* loose)
{
    assert((extra & kBits & ~kPairMark) == 0 && (reinterpret_cast<uintptr_t>(loose) & kBits) == 0);
    if (extra != 0 && loose != nullptr)
        resize(0, extra, loose);   // both need a block, if an empty one
    else if ((extra & kPairMark) != 0)
        bits = (extra & ~kBits) | kPair | (bits & kFlag);
    else if (extra != 0)
        bits = extra | kTable | (bits & kFlag);
    else if (loose != nullptr)
        bits = reinterpret_cast<uintptr_t>(loose) | kText | (bits & kFlag);
    else
        bits &= kFlag;
}

void QV_XMLBasedObject_DOM::ChildList::push_back(QV_XMLBasedObject* child)
{
    Block* b = block();
    // Marks are masked off so capacity counts child slots only.
    const uint32_t capacity = b != nullptr ? b->capacity & ~kMarks : 0;
    if (b == nullptr || b->count == capacity) {
        // Refuses to double past 0x20000000 child slots and reports bad_alloc instead.
        if (capacity >= 0x20000000u)
            throw std::bad_alloc();
        // Capacities go 1, 2, 4, 8..., so n pushes cost about log2(n) block moves; table and text
        // are carried into each new block.
        resize(capacity == 0 ? 1 : capacity * 2, extra(), loose());
        b = block();
    }
    items(b)[b->count++] = child;
}

void QV_XMLBasedObject_DOM::ChildList::shrink()
{
    // Only where the cut pays: a large list would be copied whole to save
    // little, and it would hold old and new copy at once.
    const Block* b = block();
    // For example, 3 children in a capacity-4 block are cut to capacity 3 only if bytesFor reports
    // at most 512 bytes.
    if (b != nullptr && b->count < (b->capacity & ~kMarks) && bytesFor(b->capacity) <= kShrinkBelow)
        resize(b->count, extra(), loose());
}

// Drops the child pointers without deleting them (xboClear deletes them first) and frees the
// block, moving table and text back into bits; only a plain table together with a separate text
// keeps the block, emptied, as their holder.
void QV_XMLBasedObject_DOM::ChildList::release()
{
    Block* b = block();
    if (b == nullptr)
        return;
    const uintptr_t v = extra();
    XMLPD_WString* x = loose();
    if (v != 0 && x != nullptr) {
        b->count = 0;   // both need a block: this one, kept
        return;
    }
    QV_XMLObjectPool::Free(b, bytesFor(b->capacity));
    bits &= kFlag;
    hold(v, x);
}

// Replaces the table wherever it lives: in a Pair, in bits, in the block's table slot, or by
// growing the block a slot. Clearing on a block without a table slot changes nothing, as there is
// no table there.
void QV_XMLBasedObject_DOM::ChildList::setTable(QV_XMLAttributeTable* t)
{
    const uintptr_t v = extra();
    if ((v & kPairMark) != 0) {
        pairOf(v)->table = t;
        return;
    }
    Block* b = block();
    if (b == nullptr)
        hold(reinterpret_cast<uintptr_t>(t), loose());
    else if ((b->capacity & kHasTable) != 0)
        *tableSlot(b) = reinterpret_cast<uintptr_t>(t);
    else if (t != nullptr)
        resize(b->capacity & ~kMarks, reinterpret_cast<uintptr_t>(t), loose());
}

// getText calls this only when text() found none. With a table present, the text joins it in a
// Pair so no block has to grow; otherwise a separate string goes into bits, the block's text slot,
// or a block grown by one slot.
XMLPD_WString& QV_XMLBasedObject_DOM::ChildList::makeText()
{
    const uintptr_t v = extra();
    Block* b = block();
    if (v != 0) {
        // After the table (as every reader sets them): one object holds both.
        auto* pair = new (QV_XMLObjectPool::Allocate(sizeof(Pair))) Pair{reinterpret_cast<QV_XMLAttributeTable*>(v), {}};
        assert((reinterpret_cast<uintptr_t>(pair) & kBits) == 0);
        if (b != nullptr)
            *tableSlot(b) = reinterpret_cast<uintptr_t>(pair) | kPairMark;
        else
            bits = reinterpret_cast<uintptr_t>(pair) | kPair | (bits & kFlag);
        return pair->text;
    }
    XMLPD_WString* x = NewText();
    assert((reinterpret_cast<uintptr_t>(x) & kBits) == 0);
    // If growing the block throws, the new string is freed before rethrowing.
    try {
        if (b == nullptr)
            bits = reinterpret_cast<uintptr_t>(x) | kText | (bits & kFlag);
        else if ((b->capacity & kHasText) != 0)
            *textSlot(b) = x;
        else
            resize(b->capacity & ~kMarks, 0, x);
    } catch (...) {
        DeleteText(x);
        throw;
    }
    return *x;
}

// A direct tag must carry a pointer and a Pair must carry its table. A block may not count past
// its capacity, and its table slot may hold only a table or a marked Pair.
bool QV_XMLBasedObject_DOM::ChildList::CheckInvariants() const
{
    static_assert(alignof(QV_XMLAttributeTable) > kBits, "a table leaves room for the tag");
    const uintptr_t pointer = bits & ~kBits;
    switch (bits & kPair) {
    case kTable:
    case kText:
        return pointer != 0;
    case kPair:
        return pointer != 0 && pairOf(pointer)->table != nullptr;
    default:
        break;
    }
    const Block* b = reinterpret_cast<const Block*>(pointer);
    if (b == nullptr)
        return true;
    if (b->count > (b->capacity & ~kMarks))
        return false;
    if ((b->capacity & kHasTable) != 0) {
        // Null while the element has no table, else the table or a pair with its table.
        const uintptr_t v = *tableSlot(b);
        if ((v & kBits & ~kPairMark) != 0 || ((v & kPairMark) != 0 && pairOf(v)->table == nullptr))
            return false;
    }
    return true;
}

// Destroys the text and keeps the table: a separate string is deleted and its slot cleared, while
// a Pair is destroyed and its table put back alone, in the block's slot or in bits.
void QV_XMLBasedObject_DOM::ChildList::freeText()
{
    Block* b = block();
    if (XMLPD_WString* x = loose()) {
        DeleteText(x);
        if (b != nullptr)
            *textSlot(b) = nullptr;
        else
            bits &= kFlag;
        return;
    }
    const uintptr_t v = extra();
    if ((v & kPairMark) == 0)
        return;
    Pair* pair = pairOf(v);
    // The table is read out before the Pair holding it is destroyed and freed.
    QV_XMLAttributeTable* t = pair->table;
    pair->~Pair();
    QV_XMLObjectPool::Free(pair, sizeof(Pair));
    if (b != nullptr)
        *tableSlot(b) = reinterpret_cast<uintptr_t>(t);
    else
        hold(reinterpret_cast<uintptr_t>(t), nullptr);
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLQName& id) : QV_XMLBasedObject(id) {}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLQName& id, QV_QuorinParser& parser)
    : QV_XMLBasedObject(id)
{
    // A throwing constructor runs no destructor of its own class, so whatever the attributes made
    // is freed here.
    try {
        xboHandleAttributes(parser);
    } catch (...) {
        deleteOwned();
        throw;
    }
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLQName& id, QV_XMLAttributeList& attributes)
    : QV_XMLBasedObject(id)
{
    try {
        xboHandleXMLAttributes(attributes);
    } catch (...) {
        deleteOwned();
        throw;
    }
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLBasedObject_DOM& other) : QV_XMLBasedObject(other)
{
    copyFrom(other, nullptr);
}

QV_XMLBasedObject_DOM::QV_XMLBasedObject_DOM(const QV_XMLBasedObject_DOM& other, const QV_XMLQNameSet& excluded)
    : QV_XMLBasedObject(other)
{
    copyFrom(other, &excluded);
}

// Copies table, then text, then children in order. With excluded given, children whose class ID is
// in it are skipped and the rest are cloned with the same exclusion. Each new object stays in a
// unique_ptr until the list holds it, and any failure frees everything copied so far.
void QV_XMLBasedObject_DOM::copyFrom(const QV_XMLBasedObject_DOM& other, const QV_XMLQNameSet* excluded)
{
    try {
        if (const QV_XMLAttributeTable* table = other.children.table()) {
            std::unique_ptr<QV_XMLAttributeTable> made(new QV_XMLAttributeTable(*table));
            children.setTable(made.get());   // may grow the child block
            made.release();
        }
        copyText(other);
        for (const QV_XMLBasedObject* child : other.children) {
            std::unique_ptr<QV_XMLBasedObject> clone;
            if (excluded == nullptr)
                clone.reset(child->xboClone());
            else if (excluded->count(child->xboGetClassID()) == 0)
                clone.reset(child->xboCloneExcluding(*excluded));
            else
                continue;
            xboAddChild(clone.get());   // owns it from here on; a failing add does not
            clone.release();
        }
        // Children arrived one by one with doubling, so the spare room is given back once at the
        // end.
        children.shrink();
    } catch (...) {
        deleteOwned();
        throw;
    }
}

// The table pointer is read before freeText, which may dismantle a Pair that holds it; each child
// has its parent cleared before it is deleted.
void QV_XMLBasedObject_DOM::deleteOwned() noexcept
{
    QV_XMLAttributeTable* table = children.table();
    children.freeText();
    delete table;
    if (children.size() == 0)
        return;
    // A subtree goes back through this thread's own lists.
    QV_XMLObjectPool::ThreadCache cache;
    for (QV_XMLBasedObject* child : children) {
        child->setParent(nullptr);
        delete child;
    }
}

QV_XMLBasedObject_DOM::~QV_XMLBasedObject_DOM()
{
    deleteOwned();
}

const QV_XMLQName& QV_XMLBasedObject_DOM::staticClassID()
{
    static const QV_XMLQName id = QV_XMLNameSpaceMgr::instance().getNameFromText("XMLBasedObject_DOM");
    return id;
}

bool QV_XMLBasedObject_DOM::xboIsEqual(const QV_XMLBasedObject& other) const
{
    // The class-ID check runs first; the dynamic_cast still returns false for a type that answers
    // xboIsA without deriving from this class.
    if (!other.xboIsA(staticClassID()))
        return false;
    const QV_XMLBasedObject_DOM* dom = dynamic_cast<const QV_XMLBasedObject_DOM*>(&other);
    return dom != nullptr && xboIsEqualDOM(*dom);
}

// Tables match when both are absent, or when both have the same count and each of other's names
// maps to an equal value here. Children compare pairwise in order, then the texts.
bool QV_XMLBasedObject_DOM::xboIsEqualDOM(const QV_XMLBasedObject_DOM& other) const
{
    const QV_XMLAttributeTable* mineTable = children.table();
    const QV_XMLAttributeTable* otherTable = other.children.table();
    if ((mineTable == nullptr) != (otherTable == nullptr))
        return false;
    if (mineTable != nullptr) {
        if (mineTable->Count() != otherTable->Count())
            return false;
        for (const QV_XMLAttributeEntry* e : *otherTable) {
            const QV_XMLAttributeEntry* mine = mineTable->Find(e->name);
            if (mine == nullptr || !mine->value.IsEqual(e->value))
                return false;
        }
    }
    if (children.size() != other.children.size())
        return false;
    for (size_t i = 0; i < children.size(); ++i)
        if (!children[i]->xboIsEqual(*other.children[i]))
            return false;
    // The qualified calls use this class's const getText, so a missing text reads as the shared
    // empty string instead of being created.
    return QV_XMLBasedObject_DOM::getText().IsEqual(other.QV_XMLBasedObject_DOM::getText());
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboClone() const
{
    return new QV_XMLBasedObject_DOM(*this);
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboCloneExcluding(const QV_XMLQNameSet& excluded) const
{
    return new QV_XMLBasedObject_DOM(*this, excluded);
}

// A null child is ignored and returned. push_back may throw before the parent is set, leaving the
// child with the caller.
QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboAddChild(QV_XMLBasedObject* child)
{
    if (child == nullptr)
        return nullptr;
    children.push_back(child);
    child->setParent(this);
    return child;
}

// The document handler calls this at the end tag, so each finished element's block is trimmed
// once.
void QV_XMLBasedObject_DOM::xboEndElement()
{
    children.shrink();
}

void QV_XMLBasedObject_DOM::xboWriteXML(QV_XMLWriter& writer) const
{
    writer.writeStartTag(*this);
    xboWriteAttributesXML(writer);
    const XMLPD_WString* text = children.text();
    const bool hasText = text != nullptr && text->IsSet();
    // Content counts the children plus one for set text; two children and text give 3. Both
    // closeStartTag and writeEndTag receive it.
    int content = static_cast<int>(children.size()) + (hasText ? 1 : 0);
    writer.closeStartTag(*this, content);
    xboWriteChildrenXML(writer);
    // Own text is written after all children.
    if (hasText)
        text->WriteText(writer);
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

// A generic element has no rules to check.
void QV_XMLBasedObject_DOM::xboValidate() const {}

QV_XMLQName QV_XMLBasedObject_DOM::xboGetClassID() const
{
    return staticClassID();
}

bool QV_XMLBasedObject_DOM::xboIsA(const QV_XMLQName& id) const
{
    // Answers true for its own class and the base class only.
    return id == staticClassID() || id == QV_XMLBasedObject::staticClassID();
}

// A generic element knows no attribute, so every one falls through to the extra table.
bool QV_XMLBasedObject_DOM::xboHandleAttribute(const QV_XMLQName&, QV_QuorinParser&)
{
    return false;
}

bool QV_XMLBasedObject_DOM::xboHandleXMLAttribute(const QV_XMLQName&, const char16_t*)
{
    return false;
}

namespace {

// Extra attributes read from a stream, which does not say how many follow:
// a few wait here, so that the table is mostly made once at its final size.
class WaitingAttributes {
public:
    WaitingAttributes() = default;
    WaitingAttributes(const WaitingAttributes&) = delete;
    WaitingAttributes& operator=(const WaitingAttributes&) = delete;
    ~WaitingAttributes() { Destroy(); }

    bool Full() const { return count == kCapacity; }
    void Add(const QV_XMLQName& name, const std::u16string& value)
    {
        // Placement-constructs into raw storage without a bound check; callers test Full first.
        new (At(count)) Waiting{name, XMLPD_WString(value)};
        ++count;
    }
    bool Empty() const { return count == 0; }
    // Reserves room for the whole batch at once, moves the values into the table, and destroys the
    // emptied slots so count is zero for the next batch.
    void MoveTo(QV_XMLAttributeTable& table)
    {
        table.Reserve(table.Count() + count);
        for (unsigned i = 0; i < count; ++i)
            table.Put(At(i)->name, std::move(At(i)->value));
        Destroy();
    }

private:
    struct Waiting {
        QV_XMLQName name;
        XMLPD_WString value;
    };
    static constexpr unsigned kCapacity = 8;
    // Only the first count slots hold objects; Destroy runs destructors for those alone.
    Waiting* At(unsigned i) { return reinterpret_cast<Waiting*>(raw) + i; }
    void Destroy()
    {
        for (unsigned i = 0; i < count; ++i)
            At(i)->~Waiting();
        count = 0;
    }

    unsigned count = 0;
    alignas(Waiting) unsigned char raw[kCapacity * sizeof(Waiting)];
};

}  // namespace

// With 11 extra attributes, the ninth finds 8 waiting, so they go to a new table with room
// reserved for 8. The last 3 follow at the end with room for 11, and Trim returns the spare.
void QV_XMLBasedObject_DOM::xboHandleAttributes(QV_QuorinParser& parser)
{
    WaitingAttributes waiting;
    std::u16string value;   // reused: the table keeps a copy of each value's size
    // The element's end record always follows, so running out of data here
    // is a truncated stream: the peek reports it.
    while (parser.PeekUChar() == kAttributeRecord) {
        parser.ReadUChar();
        // Resolves the two atoms and refuses a name that could not stand in XML text.
        QV_XMLQName name = parser.ReadAttributeName(classID->nameSpace);
        if (xboHandleAttribute(name, parser))
            continue;
        if (QV_XMLParseObserver* observer = QV_XMLClassRegistry::instance().getObserver())
            observer->unhandledAttribute(true, *classID, name);
        // A value the parser does not return as a string is dropped along with its name.
        if (parser.GetXMLString(value)) {
            if (waiting.Full())
                waiting.MoveTo(attributeTable());
            waiting.Add(name, value);
        }
    }
    if (waiting.Empty())
        return;
    QV_XMLAttributeTable& table = attributeTable();
    waiting.MoveTo(table);
    table.Trim();   // the room a second batch reserved beyond its entries
}

void QV_XMLBasedObject_DOM::xboHandleXMLAttributes(QV_XMLAttributeList& attributes)
{
    // Namespace declarations are skipped, and names resolve against the element's own namespace.
    unsigned n = attributes.getLength();
    for (unsigned i = 0; i < n; ++i) {
        if (attributes.isNameSpaceDeclaration(i))
            continue;
        QV_XMLQName name = attributes.getName(i, classID->nameSpace);
        const char16_t* value = attributes.getValue(i);
        if (xboHandleXMLAttribute(name, value))
            continue;
        if (QV_XMLParseObserver* observer = QV_XMLClassRegistry::instance().getObserver())
            observer->unhandledAttribute(false, *classID, name);
        XMLPD_WString text;
        text = value;
        QV_XMLAttributeTable& table = attributeTable();
        // With 6 attributes and the first extra one at index 2, room for 4 is reserved; Trim gives
        // back what handled attributes left unused.
        if (table.Count() == 0)
            table.Reserve(n - i);   // room for the rest, given back below
        table.Put(name, std::move(text));
    }
    if (QV_XMLAttributeTable* table = children.table())
        table->Trim();
}

// Makes the table on first use; the unique_ptr frees it if setTable throws while growing the
// block.
QV_XMLAttributeTable& QV_XMLBasedObject_DOM::attributeTable()
{
    if (QV_XMLAttributeTable* table = children.table())
        return *table;
    std::unique_ptr<QV_XMLAttributeTable> made(new QV_XMLAttributeTable(kTableSize));
    children.setTable(made.get());   // may grow the child block
    return *made.release();
}

// Every element without text shares one static empty string.
const XMLPD_WString& QV_XMLBasedObject_DOM::getText() const
{
    if (const XMLPD_WString* text = children.text())
        return *text;
    static const XMLPD_WString none;
    return none;
}

// Creates the text on first use, so even a read through a non-const element adds storage.
XMLPD_WString& QV_XMLBasedObject_DOM::getText()
{
    if (XMLPD_WString* text = children.text())
        return *text;
    return children.makeText();
}

void QV_XMLBasedObject_DOM::copyText(const QV_XMLBasedObject_DOM& other)
{
    const XMLPD_WString* text = other.children.text();
    // Only set text is copied; unset text in other leaves this element without one.
    if (text != nullptr && text->IsSet())
        QV_XMLBasedObject_DOM::getText() = *text;
}

template <class V>
void QV_XMLBasedObject_DOM::putExtraAttribute(const QV_XMLQName& name, V&& value)
{
    // made records whether this call created the table, so a failed Put undoes only its own
    // creation.
    const bool made = children.table() == nullptr;
    QV_XMLAttributeTable& table = attributeTable();
    try {
        table.Put(name, std::forward<V>(value));
    } catch (...) {
        // A table made for a name it could not take goes again: an element
        // with an empty table is not one without.
        if (made) {
            // Detached before deletion so the list never points at a freed table.
            children.setTable(nullptr);
            delete &table;
        }
        throw;
    }
}

void QV_XMLBasedObject_DOM::setExtraAttribute(const QV_XMLQName& name, const XMLPD_WString& value)
{
    putExtraAttribute(name, value);
}

void QV_XMLBasedObject_DOM::setExtraAttribute(const QV_XMLQName& name, XMLPD_WString&& value)
{
    putExtraAttribute(name, std::move(value));
}

// Also requires each child to name this element as parent, which xboAddChild sets and deleteOwned
// and xboClear clear.
bool QV_XMLBasedObject_DOM::CheckInvariants() const
{
    if (!children.CheckInvariants())
        return false;
    const QV_XMLAttributeTable* table = children.table();
    if (table != nullptr && !table->CheckInvariants())
        return false;
    const XMLPD_WString* text = children.text();
    if (text != nullptr && !text->CheckInvariants())
        return false;
    for (const QV_XMLBasedObject* child : children)
        if (child == nullptr || child->getParent() != this)
            return false;
    return true;
}

unsigned QV_XMLBasedObject_DOM::getExtraAttributeCount() const
{
    const QV_XMLAttributeTable* table = children.table();
    return table != nullptr ? table->Count() : 0;
}

// Clearing attributes empties the table but keeps the object. Clearing children deletes them and
// releases the block, while the text stays.
void QV_XMLBasedObject_DOM::xboClear(bool attributes, bool clearChildren)
{
    QV_XMLAttributeTable* table = children.table();
    if (attributes && table != nullptr && table->Count() > 0)
        table->Clear();
    if (clearChildren) {
        // Parents are cleared before deletion, as in deleteOwned.
        for (QV_XMLBasedObject* child : children) {
            child->setParent(nullptr);
            delete child;
        }
        children.release();
    }
}

void QV_XMLBasedObject_DOM::xboGetAttributeNames(std::vector<QV_XMLQName>& names) const
{
    const QV_XMLAttributeTable* table = children.table();
    if (table == nullptr)
        return;
    // Appends to names without clearing what the caller already put there.
    for (const QV_XMLAttributeEntry* e : *table)
        names.push_back(e->name.get());
}

void QV_XMLBasedObject_DOM::xboVisitAttributeNames(AttributeNameVisitor visit, void* context) const
{
    if (const QV_XMLAttributeTable* table = children.table())
        for (const QV_XMLAttributeEntry* e : *table)
            visit(context, e->name.get());
}

XMLPD_Base* QV_XMLBasedObject_DOM::xboGetAttribute(const QV_XMLQName& name)
{
    const QV_XMLAttributeTable* table = children.table();
    if (table == nullptr)
        return nullptr;
    QV_XMLAttributeEntry* e = table->Find(name);
    return e != nullptr ? &e->value : nullptr;
}

const XMLPD_Base* QV_XMLBasedObject_DOM::xboGetAttribute(const QV_XMLQName& name) const
{
    // The non-const lookup changes nothing, so the const overload reuses it.
    return const_cast<QV_XMLBasedObject_DOM*>(this)->xboGetAttribute(name);
}

unsigned QV_XMLBasedObject_DOM::xboGetChildCount() const
{
    return static_cast<unsigned>(children.size());
}

QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboGetChild(unsigned index)
{
    // An out-of-range index yields nullptr.
    return index < children.size() ? children[index] : nullptr;
}

const QV_XMLBasedObject* QV_XMLBasedObject_DOM::xboGetChild(unsigned index) const
{
    return index < children.size() ? children[index] : nullptr;
}

namespace {

// An element's extra attributes, generic children and own text go to the XML
// text writer and to the binary writer by the same walks; what differs
// between the two forms is in these overloads.
void writeChild(const QV_XMLBasedObject& child, QV_XMLWriter& writer)
{
    child.xboWriteXML(writer);
}

void writeChild(const QV_XMLBasedObject& child, QV_QuorinWriter& writer)
{
    child.xboWriteBinary(writer);
}

// cdata selects a CDATA section over escaped text; the binary overload ignores it.
void writeOwnText(const XMLPD_WString::Wide& text, bool cdata, QV_XMLWriter& writer)
{
    if (cdata)
        writer.writeCDATA(text.data(), static_cast<unsigned>(text.size()));
    else
        writer.writeText(text.data(), static_cast<unsigned>(text.size()));
}

void writeOwnText(const XMLPD_WString::Wide& text, bool, QV_QuorinWriter& writer)
{
    writer.writeText(text.data(), static_cast<int>(text.size()));
}

template <class Writer>
unsigned writeAttributes(const QV_XMLAttributeTable* table, Writer& writer)
{
    if (table == nullptr)
        return 0;
    for (const QV_XMLAttributeEntry* e : *table)
        writer.writeAttribute(e->name.get(), e->value);
    // Returns the table's count, the number of attributes just written.
    return table->Count();
}

template <class Children, class Writer>
void writeChildren(const Children& children, Writer& writer)
{
    for (const QV_XMLBasedObject* child : children)
        writeChild(*child, writer);
}

template <class Writer>
void writeText(const XMLPD_WString* text, bool cdata, Writer& writer)
{
    if (text == nullptr || !text->IsSet())
        return;
    // Converted to the writers' wide form only when set text exists.
    writeOwnText(XMLPD_WString::Wide(*text), cdata, writer);
}

}  // namespace

unsigned QV_XMLBasedObject_DOM::xboWriteAttributesXML(QV_XMLWriter& writer) const
{
    return writeAttributes(children.table(), writer);
}

unsigned QV_XMLBasedObject_DOM::xboWriteAttributesBinary(QV_QuorinWriter& writer) const
{
    return writeAttributes(children.table(), writer);
}

void QV_XMLBasedObject_DOM::xboWriteChildrenXML(QV_XMLWriter& writer) const
{
    writeChildren(children, writer);
}

void QV_XMLBasedObject_DOM::xboWriteChildrenBinary(QV_QuorinWriter& writer) const
{
    writeChildren(children, writer);
}

void QV_XMLBasedObject_DOM::xboWriteTextXML(QV_XMLWriter& writer) const
{
    // children.flag() is the kFlag bit kept through every form of the tagged word; here it chooses
    // CDATA.
    writeText(children.text(), children.flag(), writer);
}

void QV_XMLBasedObject_DOM::xboWriteTextBinary(QV_QuorinWriter& writer) const
{
    writeText(children.text(), children.flag(), writer);
}

const QV_XMLNameSpace* QV_XMLBasedObject_DOM::xboGetParentNameSpace() const
{
    // An element without a parent falls back to its own class ID's namespace.
    return parent != nullptr ? parent->getClassID().nameSpace : classID->nameSpace;
}
