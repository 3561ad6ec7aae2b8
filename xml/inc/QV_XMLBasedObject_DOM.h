#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "xml/inc/QV_XMLBasedObject.h"

class QV_XMLAttributeTable;
class QV_XMLNameSpace;

// The base of every element class and the generic node of unknown elements:
// adds a CDATA flag, the table of extra attributes (attributes that no typed
// member took, kept as text) and the owned generic children.
class QV_XMLBasedObject_DOM : public QV_XMLBasedObject {
public:
    explicit QV_XMLBasedObject_DOM(const QV_XMLQName& classID);
    QV_XMLBasedObject_DOM(const QV_XMLQName& classID, QV_QuorinParser& parser);
    QV_XMLBasedObject_DOM(const QV_XMLQName& classID, QV_XMLAttributeList& attributes);
    QV_XMLBasedObject_DOM(const QV_XMLBasedObject_DOM& other);
    QV_XMLBasedObject_DOM(const QV_XMLBasedObject_DOM& other, const QV_XMLQNameSet& excluded);
    ~QV_XMLBasedObject_DOM() override;

    bool xboIsEqual(const QV_XMLBasedObject& other) const override;
    QV_XMLBasedObject* xboClone() const override;
    QV_XMLBasedObject* xboCloneExcluding(const QV_XMLQNameSet& excluded) const override;
    QV_XMLBasedObject* xboAddChild(QV_XMLBasedObject* child) override;
    void xboEndElement() override;
    void xboWriteXML(QV_XMLWriter& writer) const override;
    void xboWriteBinary(QV_QuorinWriter& writer) const override;
    void xboValidate() const override;
    QV_XMLQName xboGetClassID() const override;
    bool xboIsA(const QV_XMLQName& classID) const override;
    bool xboHandleAttribute(const QV_XMLQName& name, QV_QuorinParser& parser) override;
    bool xboHandleXMLAttribute(const QV_XMLQName& name, const char16_t* value) override;
    void xboHandleAttributes(QV_QuorinParser& parser) override;
    void xboHandleXMLAttributes(QV_XMLAttributeList& attributes) override;
    void xboClear(bool attributes, bool children) override;
    void xboGetAttributeNames(std::vector<QV_XMLQName>& names) const override;
    void xboVisitAttributeNames(AttributeNameVisitor visit, void* context) const override;
    XMLPD_Base* xboGetAttribute(const QV_XMLQName& name) override;
    const XMLPD_Base* xboGetAttribute(const QV_XMLQName& name) const override;
    unsigned xboGetChildCount() const override;
    QV_XMLBasedObject* xboGetChild(unsigned index) override;
    const QV_XMLBasedObject* xboGetChild(unsigned index) const override;
    const XMLPD_WString& getText() const override;
    XMLPD_WString& getText() override;

    // "XMLBasedObject_DOM", no namespace.
    static const QV_XMLQName& staticClassID();

    // Helpers of the generated classes.
    bool xboIsEqualDOM(const QV_XMLBasedObject_DOM& other) const;
    unsigned xboWriteAttributesXML(QV_XMLWriter& writer) const;
    unsigned xboWriteAttributesBinary(QV_QuorinWriter& writer) const;
    void xboWriteChildrenXML(QV_XMLWriter& writer) const;
    void xboWriteChildrenBinary(QV_QuorinWriter& writer) const;
    void xboWriteTextXML(QV_XMLWriter& writer) const;
    void xboWriteTextBinary(QV_QuorinWriter& writer) const;
    const QV_XMLNameSpace* xboGetParentNameSpace() const;

    // Stores an extra attribute (replacing the value of one of the same name),
    // creating the table on first use.
    void setExtraAttribute(const QV_XMLQName& name, const XMLPD_WString& value);
    void setExtraAttribute(const QV_XMLQName& name, XMLPD_WString&& value);
    bool hasExtraAttributeTable() const { return children.table() != nullptr; }
    unsigned getExtraAttributeCount() const;

    bool isCDATA() const { return children.flag(); }
    void setCDATA(bool c) { children.setFlag(c); }

    // Whether this element's own forms hold: its word, its table and text,
    // and its children pointing back to it (QV_XMLTreeInvariantsHold checks a tree).
    bool CheckInvariants() const;

protected:
    // The owned generic children, the extra attribute table and the text,
    // in one word: null, the table (low bits 010), the text (100), a pair of
    // table and text made when the text came after the table (110), or a
    // block holding count, capacity, the children and, when there are, the
    // table (or pair) and the text after them (000); bit 0 is the element's
    // CDATA flag. Most elements have at most one of the three, or the
    // pair, and pay no word for the others. The block doubles while the
    // element grows and is cut to its length when the element ends, so a
    // finished tree carries no spare slots. The text never moves once made.
    class ChildList {
    public:
        ChildList() = default;
        ChildList(const ChildList&) = delete;
        ChildList& operator=(const ChildList&) = delete;
        // Frees the list alone: the element frees table and text first.
        ~ChildList()
        {
            if (Block* b = block())
                QV_XMLObjectPool::Free(b, bytesFor(b->capacity));
        }

        QV_XMLBasedObject* const* begin() const { return block() != nullptr ? items(block()) : nullptr; }
        QV_XMLBasedObject* const* end() const { return block() != nullptr ? items(block()) + block()->count : nullptr; }
        size_t size() const { return block() != nullptr ? block()->count : 0; }
        QV_XMLBasedObject* operator[](size_t i) const { return items(block())[i]; }
        void push_back(QV_XMLBasedObject* child);
        // Gives the spare slots back.
        void shrink();
        // Forgets the children (the caller deleted them) and frees the list;
        // the table and the text stay.
        void release();

        bool flag() const { return (bits & kFlag) != 0; }
        void setFlag(bool f) { bits = (bits & ~kFlag) | (f ? kFlag : 0); }

        // The table is the element's: the list only holds it.
        QV_XMLAttributeTable* table() const
        {
            const uintptr_t v = extra();
            return (v & kPairMark) != 0 ? pairOf(v)->table : reinterpret_cast<QV_XMLAttributeTable*>(v);
        }
        void setTable(QV_XMLAttributeTable* t);
        XMLPD_WString* text() const
        {
            if (XMLPD_WString* x = loose())
                return x;
            const uintptr_t v = extra();
            return (v & kPairMark) != 0 ? &pairOf(v)->text : nullptr;
        }
        // Makes the text (there is none yet) where it stays.
        XMLPD_WString& makeText();
        // Destroys the text, if any; the table stays.
        void freeText();

        // Whether the word and its block are one of the forms above: the
        // pointer of each form set, the children within the block's room,
        // a pair holding a table.
        bool CheckInvariants() const;

    private:
        static constexpr uintptr_t kFlag = 1;
        static constexpr uintptr_t kTable = 2;
        static constexpr uintptr_t kText = 4;
        static constexpr uintptr_t kPair = kTable | kText;
        static constexpr uintptr_t kBits = 7;
        static constexpr uintptr_t kPairMark = 1;   // in a block's table slot
        static constexpr uint32_t kHasTable = 0x80000000u;   // in capacity
        static constexpr uint32_t kHasText = 0x40000000u;    // in capacity
        static constexpr uint32_t kMarks = kHasTable | kHasText;
        struct Pair {
            QV_XMLAttributeTable* table;
            XMLPD_WString text;
        };
        // The head of a block; the children's pointers follow it, then the
        // table's and the text's slots when marked.
        struct alignas(QV_XMLBasedObject*) Block {
            uint32_t count;
            uint32_t capacity;   // and the marks
        };
        static_assert(sizeof(Block) % alignof(QV_XMLBasedObject*) == 0, "the children follow the head");
        static_assert(alignof(Pair) > kBits && alignof(Block) > kBits && alignof(XMLPD_WString) > kBits,
                      "pointers leave room for the tag");
        static_assert(QV_XMLObjectPool::kAlignment > kBits, "pool objects leave room for the tag");
        static QV_XMLBasedObject** items(const Block* b)
        {
            return reinterpret_cast<QV_XMLBasedObject**>(reinterpret_cast<uintptr_t>(b) + sizeof(Block));
        }
        static size_t bytesFor(uint32_t capacity)
        {
            return sizeof(Block) + size_t(capacity & ~kMarks) * sizeof(QV_XMLBasedObject*) +
                   ((capacity & kHasTable) != 0 ? sizeof(uintptr_t) : 0) +
                   ((capacity & kHasText) != 0 ? sizeof(XMLPD_WString*) : 0);
        }
        static uintptr_t* tableSlot(const Block* b)
        {
            return reinterpret_cast<uintptr_t*>(items(b) + (b->capacity & ~kMarks));
        }
        static XMLPD_WString** textSlot(const Block* b)
        {
            return reinterpret_cast<XMLPD_WString**>(items(b) + (b->capacity & ~kMarks) +
                                                     ((b->capacity & kHasTable) != 0 ? 1 : 0));
        }
        static Pair* pairOf(uintptr_t v)
        {
            assert((v & ~kBits) != 0);
            return reinterpret_cast<Pair*>(v & ~kBits);
        }
        Block* block() const
        {
            if ((bits & kPair) != 0)
                return nullptr;
            Block* b = reinterpret_cast<Block*>(bits & ~kBits);
            assert(b == nullptr || b->count <= (b->capacity & ~kMarks));
            return b;
        }
        // The table or the pair (kPairMark set), whatever the form.
        uintptr_t extra() const
        {
            switch (bits & kPair) {
            case kTable:
                assert((bits & ~kBits) != 0);
                return bits & ~kBits;
            case kPair:
                return (bits & ~kBits) | kPairMark;
            case kText:
                return 0;
            default: {
                const Block* b = block();
                return b != nullptr && (b->capacity & kHasTable) != 0 ? *tableSlot(b) : 0;
            }
            }
        }
        // A text made on its own (not in a pair).
        XMLPD_WString* loose() const
        {
            if ((bits & kPair) == kText) {
                assert((bits & ~kBits) != 0);
                return reinterpret_cast<XMLPD_WString*>(bits & ~kBits);
            }
            if ((bits & kPair) != 0)
                return nullptr;
            const Block* b = block();
            return b != nullptr && (b->capacity & kHasText) != 0 ? *textSlot(b) : nullptr;
        }
        void resize(uint32_t capacity, uintptr_t extra, XMLPD_WString* loose);
        // Holds table (or pair) and loose text as the word says, once no
        // block is needed.
        void hold(uintptr_t extra, XMLPD_WString* loose);

        uintptr_t bits = 0;
    };
    static_assert(sizeof(ChildList) == sizeof(uintptr_t), "children, table and text take one word");

    ChildList children;

private:
    // The table, made on first use.
    QV_XMLAttributeTable& attributeTable();
    template <class V>
    void putExtraAttribute(const QV_XMLQName& name, V&& value);
    // The copy constructors' body: table, text and the children not
    // excluded (all when excluded is null), or none of them.
    void copyFrom(const QV_XMLBasedObject_DOM& other, const QV_XMLQNameSet* excluded);
    void copyText(const QV_XMLBasedObject_DOM& other);
    // Deletes table, text and children; the list's block goes with the list.
    void deleteOwned() noexcept;
};
