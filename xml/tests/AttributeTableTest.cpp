#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/inc/QV_XMLAttributeTable.h"
#include "xml/inc/QV_XMLQNameUtil.h"

namespace {

QV_XMLQName Name(int i)
{
    return QV_XMLQName{nullptr, AtomFromString(("attr" + std::to_string(i)).c_str())};
}

XMLPD_WString Value(const std::string& text)
{
    return XMLPD_WString(std::u16string(text.begin(), text.end()));
}

std::vector<std::u16string> Values(const QV_XMLAttributeTable& table)
{
    std::vector<std::u16string> out;
    for (const QV_XMLAttributeEntry* e : table)
        out.push_back(e->value.GetValue());
    return out;
}

// Entries live partly inside the table and partly outside it; every path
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
    EXPECT_EQ(1u, table.Count());
    EXPECT_EQ(u"again", table.Find(Name(3))->value.GetValue());
    EXPECT_EQ(uint32_t(n), copy.Count());
}

}  // namespace
