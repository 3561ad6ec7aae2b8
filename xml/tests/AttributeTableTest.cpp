#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "psutil/QVPSHashSet.h"
#include "xml/inc/QV_XMLAttributeTable.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"
#include "xml/inc/QV_XMLQNameUtil.h"
#include "xml/inc/XMLPD_URI.h"
#include "xml/tests/XMLTestSupport.h"

namespace {

QV_XMLQName Name(int i)
{
    return QV_XMLQName{nullptr, AtomFromString(("attr" + std::to_string(i)).c_str())};
}

XMLPD_WString Value(const std::string& text)
{
    return XMLPD_WString(std::u16string(text.begin(), text.end()));
}

// Every table the tests look at keeps the invariants of its form.
std::vector<std::u16string> Values(const QV_XMLAttributeTable& table)
{
    EXPECT_TRUE(table.CheckInvariants());
    std::vector<std::u16string> out;
    for (const QV_XMLAttributeEntry* e : table)
        out.push_back(e->value.GetValue());
    return out;
}

// Entries move as the table grows; every path
// (new name, replaced value, growth, copy, clear and reuse) must see them all.
TEST(AttributeTableTest, KeepsEveryEntryAcrossGrowthCopyAndClear)
{
    QV_XMLAttributeTable table(10);
    const int n = 40;   // beyond the first capacity: the index grows
    for (int i = 0; i < n; ++i)
        table.Put(Name(i), Value("v" + std::to_string(i) + std::string(20, 'x')));
    table.Put(Name(0), Value("first"));
    XMLPD_WString moved = Value("moved");
    table.Put(Name(n - 1), std::move(moved));
    ASSERT_EQ(uint32_t(n), table.Count());
    for (int i = 1; i < n - 1; ++i)
        ASSERT_EQ(Value("v" + std::to_string(i) + std::string(20, 'x')).GetValue(),
                  table.Find(Name(i))->value.GetValue());
    EXPECT_EQ(u"first", table.Find(Name(0))->value.GetValue());
    EXPECT_EQ(u"moved", table.Find(Name(n - 1))->value.GetValue());

    QV_XMLAttributeTable copy(table);
    EXPECT_EQ(Values(table), Values(copy));   // same slot order, same values

    table.Clear();
    EXPECT_EQ(0u, table.Count());
    EXPECT_EQ(nullptr, table.Find(Name(3)));
    table.Put(Name(3), Value("again"));
    EXPECT_TRUE(table.CheckInvariants());
    EXPECT_EQ(1u, table.Count());
    EXPECT_EQ(u"again", table.Find(Name(3))->value.GetValue());
    EXPECT_EQ(uint32_t(n), copy.Count());
}

// A trimmed table is full: the next name moves every entry, while the new
// value may be a reference into the table itself.
TEST(AttributeTableTest, TrimmedTableTakesAValueOfItsOwn)
{
    for (int n : {1, 2, 3, 8, 9, 12}) {
        QV_XMLAttributeTable table(10);
        for (int i = 0; i < n; ++i)
            table.Put(Name(i), Value("value number " + std::to_string(i)));
        std::vector<std::u16string> before = Values(table);
        table.Trim();
        EXPECT_EQ(before, Values(table));
        table.Put(Name(n), table.Find(Name(0))->value);
        ASSERT_EQ(uint32_t(n + 1), table.Count());
        EXPECT_EQ(u"value number 0", table.Find(Name(n))->value.GetValue());
        EXPECT_EQ(u"value number 0", table.Find(Name(0))->value.GetValue());
        table.Trim();
        // The copy is sized for its count: its slot order may differ, as the
        // atom ids of the names (which earlier tests in the process shift) fall.
        QV_XMLAttributeTable copy(table);
        std::vector<std::u16string> kept = Values(table), copied = Values(copy);
        std::sort(kept.begin(), kept.end());
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(kept, copied);
    }
}

// The writers emit extra attributes in the table's slot order, which stored
// documents and golden outputs fix: the order of an open-addressing set with
// these keys, as QVPSHashSet keeps it, through growth, copies and reuse.
struct ReferenceTraits {
    using Key = QV_XMLQName;
    static uint32_t Hash(const Key& name) { return name.localName != nullptr ? name.localName->id : 0; }
    static bool Equal(const QV_XMLAttributeEntry& e, const Key& name)
    {
        return e.name->nameSpace == name.nameSpace && Hash(e.name) == Hash(name);
    }
    static const Key& KeyOf(const QV_XMLAttributeEntry& e) { return e.name; }
};

std::vector<std::string> Order(const QV_XMLAttributeTable& table)
{
    EXPECT_TRUE(table.CheckInvariants());
    std::vector<std::string> out;
    for (const QV_XMLAttributeEntry* e : table)
        out.push_back(AtomText(e->name->localName) + "@" + std::to_string(reinterpret_cast<uintptr_t>(e->name->nameSpace)));
    return out;
}

std::vector<std::string> Order(const QVPSHashSet<QV_XMLAttributeEntry, ReferenceTraits>& set)
{
    std::vector<std::string> out;
    for (const QV_XMLAttributeEntry* e : set)
        out.push_back(AtomText(e->name->localName) + "@" + std::to_string(reinterpret_cast<uintptr_t>(e->name->nameSpace)));
    return out;
}

TEST(AttributeTableTest, IteratesInTheSlotOrderOfTheHashSet)
{
    const QV_XMLNameSpace* other = xmltest::NameSpace("o", "urn:order-test");
    for (uint32_t capacity : {0u, 1u, 3u, 10u, 40u}) {
        for (int n : {1, 2, 3, 9, 10, 11, 14, 30, 100}) {
            QV_XMLAttributeTable table(capacity);
            // Room made ahead (as the text reader does) changes no slot.
            QV_XMLAttributeTable reserved(capacity);
            reserved.Reserve(static_cast<uint32_t>(n) + 7);
            QVPSHashSet<QV_XMLAttributeEntry, ReferenceTraits> reference(capacity, true);
            std::vector<QV_XMLQName> names;
            for (int i = 0; i < n; ++i) {
                // Same local names in two namespaces: equal hashes, distinct keys.
                QV_XMLQName name = Name(i / 2);
                if (i % 2 == 1)
                    name.nameSpace = other;
                names.push_back(name);
                table.Put(name, Value("v"));
                reserved.Put(name, Value("v"));
                ASSERT_TRUE(reference.Insert(new QV_XMLAttributeEntry{name, Value("v")}));
            }
            table.Put(names[0], Value("replaced"));
            SCOPED_TRACE("capacity " + std::to_string(capacity) + ", " + std::to_string(n) + " names");
            EXPECT_EQ(Order(reference), Order(table));
            reserved.Trim();
            EXPECT_EQ(Order(reference), Order(reserved));
            EXPECT_EQ(table.Count(), reserved.Count());
            EXPECT_EQ(u"replaced", table.Find(names[0])->value.GetValue());

            QV_XMLAttributeTable copy(table);
            QVPSHashSet<QV_XMLAttributeEntry, ReferenceTraits> referenceCopy(reference.GetCount(), true);
            for (const QV_XMLAttributeEntry* e : reference)
                referenceCopy.Insert(new QV_XMLAttributeEntry{*e});
            EXPECT_EQ(Order(referenceCopy), Order(copy));

            // A cleared table keeps its size: refilled in reverse, it orders
            // as a cleared set does.
            table.Clear();
            reference.Clear();
            for (size_t i = names.size(); i > 0; --i) {
                table.Put(names[i - 1], Value("w"));
                reference.Insert(new QV_XMLAttributeEntry{names[i - 1], Value("w")});
            }
            EXPECT_EQ(Order(reference), Order(table));
        }
    }
}

// Names that differ only in namespace share the set's hash. However many
// there are, every entry must sit in the slot the plain set puts it in (the
// writers follow slot order), while lookups stay fast.
TEST(AttributeTableTest, SlotOrderMatchesThePlainSetWithManyNamespaces)
{
    std::vector<QV_XMLQName> names;
    for (int i = 0; i < 600; ++i) {
        std::string uri = "http://example.com/slot/" + std::to_string(i % 200);
        std::u16string wide(uri.begin(), uri.end());
        const QV_XMLNameSpace* ns = QV_XMLNameSpaceMgr::instance().addNameSpace(XMLPD_URI(wide.c_str()));
        const char* local[] = {"a", "b", "c"};
        names.push_back(QV_XMLQName{ns, AtomFromString(local[i / 200])});
        if (i % 7 == 0)
            names.push_back(Name(i));
    }
    QV_XMLAttributeTable table(10);
    QVPSHashSet<QV_XMLAttributeEntry, ReferenceTraits> plain(10, false);
    std::vector<QV_XMLAttributeEntry> entries;
    entries.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        table.Put(names[i], Value(std::to_string(i)));
        entries.push_back(QV_XMLAttributeEntry{names[i], Value(std::to_string(i))});
        ASSERT_TRUE(plain.Insert(&entries.back()));
    }
    table.Put(names[5], Value("5"));   // a replaced value keeps its slot
    std::vector<std::u16string> expected;
    for (const QV_XMLAttributeEntry* e : plain)
        expected.push_back(e->value.GetValue());
    EXPECT_EQ(expected, Values(table));
    // A copy is a table sized for the count, filled in slot order.
    QVPSHashSet<QV_XMLAttributeEntry, ReferenceTraits> plainCopy(plain.GetCount(), false);
    for (QV_XMLAttributeEntry* e : plain)
        ASSERT_TRUE(plainCopy.Insert(e));
    std::vector<std::u16string> expectedCopy;
    for (const QV_XMLAttributeEntry* e : plainCopy)
        expectedCopy.push_back(e->value.GetValue());
    EXPECT_EQ(expectedCopy, Values(QV_XMLAttributeTable(table)));
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(Value(std::to_string(i)).GetValue(), table.Find(names[i])->value.GetValue());
}

}  // namespace
