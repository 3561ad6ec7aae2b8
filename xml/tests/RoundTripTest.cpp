/*
 * Checks that parse-and-write cycles through XML text and the two binary forms give back equal
 * trees, on generated documents and on XML files found on the machine. Each test parses with
 * xmltest::Parse, which also checks tree invariants, and writes with XMLWriteToString. Trees are
 * compared with xboIsEqual rather than byte for byte, because extra attributes may come back in
 * another order. The other tests each pin one behaviour: the xml prefix, a maximum-depth tree on a
 * small stack, units XML text cannot hold, and the slot order of extra attributes read from the
 * binary form.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "xml/tests/XMLTestSupport.h"
#include "platform/tests/OnThreadStack.h"
#include "xml/inc/QV_XMLAttributeTable.h"

using namespace xmltest;

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which the
// caller treats as absent.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Flags 0 give XML text, and flags 1 and 3 give the plain and the compressed binary forms, as the
// header checks in XMLParse.HeaderSelectsTheForm show.
std::string Write(const QV_XMLBasedObject& root, int flags)
{
    return XMLWriteToString(root, flags);
}

// text -> compressed -> text, and binary -> text -> binary, keep the tree.
// Extra attributes are written in hash-table order, which depends on the
// order they were read in; so the bytes may differ in attribute order only.
void CheckRoundTrips(const std::string& text)
{
    auto tree = Parse(text);
    ASSERT_TRUE(tree);

    // The compressed form comes first, and the tree read back from it must equal the tree read
    // from the source text.
    auto fromZip = Parse(Write(*tree, 3));
    ASSERT_TRUE(fromZip);
    EXPECT_TRUE(fromZip->xboIsEqual(*tree));

    // Only sizes are compared when the text is written again, since extra attributes may move but
    // are never added or lost.
    std::string text1 = Write(*fromZip, 0);
    auto fromText = Parse(text1);
    ASSERT_TRUE(fromText);
    EXPECT_TRUE(fromText->xboIsEqual(*tree));
    EXPECT_EQ(Write(*fromText, 0).size(), text1.size());

    // The second leg starts from plain binary, goes through text, and is written to plain binary
    // again; the two binary encodings must match in length.
    std::string plain = Write(*tree, 1);
    auto viaText = Parse(Write(*Parse(plain), 0));
    ASSERT_TRUE(viaText);
    EXPECT_TRUE(viaText->xboIsEqual(*tree));
    std::string plainAgain = Write(*viaText, 1);
    EXPECT_EQ(plainAgain.size(), plain.size());
    auto again = Parse(plainAgain);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->xboIsEqual(*tree));
}

}  // namespace

// One document mixes several cases: default and prefixed namespaces, an undeclaration with
// xmlns='' and a redeclaration below it, escaped tab, LF and CR in an attribute value, and
// xml:lang. It also holds non-ASCII UTF-8 text and a CDATA section containing ']] >'.
TEST(RoundTrip, SyntheticDocumentWithNamespacesAttributesAndText)
{
    CheckRoundTrips(
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<job xmlns='http://example.com/rt-job' xmlns:p='http://example.com/rt-p'"
        " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='x y' id='7'>\n"
        "  <p:param name='a&amp;b' value='&lt;&quot;&#9;&#10;&#13;&gt;' xml:lang='de'>t\xC3\xA9xt \xF0\x9F\x98\x80</p:param>\n"
        "  <plain xmlns=''><inner a='1'/>tail<back xmlns='http://example.com/rt-job'/></plain>\n"
        "  <note><![CDATA[ a ]] > b ]]></note>\n"
        "  <other xmlns='http://example.com/rt-other'><deep p:flag='true'/></other>\n"
        "</job>");
}

// A text write must keep xml:lang as written and must not declare the xml prefix, even though the
// element lies in a default namespace.
TEST(RoundTrip, XmlLangKeepsItsPrefix)
{
    auto tree = Parse("<r xmlns='http://example.com/rt-lang'><c xml:lang='fr'/></r>");
    ASSERT_TRUE(tree);
    std::string text = Write(*tree, 0);
    EXPECT_NE(text.find("<c xml:lang=\"fr\"/>"), std::string::npos) << text;
    EXPECT_EQ(text.find("xmlns:xml"), std::string::npos) << text;
}

// Absent or empty files are skipped, and the test is skipped only when none of the listed files
// exist. SCOPED_TRACE names the file in any failure.
TEST(RoundTrip, RealDocumentsOnThisMachine)
{
    int checked = 0;
    for (const char* path : {"/usr/share/mime/packages/freedesktop.org.xml", "/usr/share/xml/iso-codes/iso_3166-1.xml",
                             "/usr/share/X11/xkb/rules/base.xml",
                             "/usr/share/dbus-1/interfaces/org.freedesktop.PackageKit.xml"}) {
        std::string text = ReadFile(path);
        if (text.empty())
            continue;
        SCOPED_TRACE(path);
        CheckRoundTrips(text);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no system XML documents found";
}

// The tree is exactly QV_XMLMaxDepth levels deep, the most the parser accepts. Every step runs on
// a 256 KiB thread stack, so parse, write, compare, clone, validate and clear must all fit at that
// depth.
TEST(RoundTrip, DeepestTreeIsSafeOnASmallStack)
{
    // Alternating namespaces make every level a namespace change.
    std::string text;
    std::vector<std::string> open;
    for (unsigned i = 0; i < QV_XMLMaxDepth; ++i) {
        // Level 0 is r, odd levels are b:e and even levels are e, so each level switches
        // namespace. For example, level 3 is b:e with b:x, and level 4 is e with y.
        std::string name = i == 0 ? "r" : i % 2 ? "b:e" : "e";
        text += "<" + name;
        if (i == 0)
            text += " xmlns='http://example.com/deep-a' xmlns:b='http://example.com/deep-b'";
        text += i % 2 ? " b:x='1'>" : " y='2'>";
        open.push_back(name);
    }
    // Closing tags are added in the reverse order of opening, so the document stays well formed.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        text += "</" + *it + ">";
    RunOnThreadStack(256 * 1024, [&] {
        auto tree = Parse(text);
        ASSERT_TRUE(tree);
        std::string bin = Write(*tree, 3);
        std::string xml = Write(*tree, 0);
        auto back = Parse(bin);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->xboIsEqual(*tree));
        std::unique_ptr<QV_XMLBasedObject> copy(tree->xboClone());
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*copy));
        EXPECT_TRUE(copy->xboIsEqual(*tree));
        // The excluded name occurs nowhere in the tree, so the excluding clone is exercised over
        // the full depth.
        QV_XMLQNameSet excluded{Name("none")};
        std::unique_ptr<QV_XMLBasedObject> partial(tree->xboCloneExcluding(excluded));
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*partial));
        copy->xboValidate();
        copy->xboClear(true, true);
        EXPECT_TRUE(Parse(xml));
    });
}

// The binary bytes carry text units that XML cannot hold. Writing them as text must show them by
// value in brackets, and that text must still parse.
TEST(RoundTrip, CharactersXMLCannotHoldAreShownByValue)
{
    // Text with U+FFFF and a control character, from a binary document.
    std::string binary = kPlainHeader + Bytes({0x01, 0x12, 0x32, 0x01, 'a', 0x05, 0x33, 0x07, 0x04, 'x', 0xEF,
                                               0xBF, 0xBF, 0x01, 'y', 0x02});
    auto tree = Parse(binary);
    ASSERT_TRUE(tree);
    std::string text = Write(*tree, 0);
    EXPECT_NE(text.find("x[0xffff][0x1]y"), std::string::npos) << text;
    EXPECT_TRUE(Parse(text));
}

// An element read from the binary form files its extra attributes in stream
// order, a few at a time: its slot order is that of a table given the same
// names one by one, at every count around the batch size.
TEST(RoundTrip, ExtraAttributesFromTheStreamKeepTheTablesOrder)
{
    // The counts lie around the batch size. Names come from i*7 mod 41, so they are out of sorted
    // order and distinct, since 41 is prime and n stays at or below 40. For example, i = 0..3
    // gives n0, n7, n14 and n21, and every third i adds a prefixed a:n attribute.
    for (int n : {1, 3, 8, 9, 16, 17, 40}) {
        std::string text = "<r xmlns:a='http://example.com/rt-a'>";
        text += "<e";
        for (int i = 0; i < n; ++i)
            text += " n" + std::to_string(i * 7 % 41) + "='v" + std::to_string(i) + "'" +
                    (i % 3 == 0 ? " a:n" + std::to_string(i) + "='w'" : "");
        text += "/></r>";
        auto tree = Parse(text);
        ASSERT_TRUE(tree);
        auto back = Parse(Write(*tree, 1));
        ASSERT_TRUE(back);
        const auto& written = static_cast<const QV_XMLBasedObject_DOM&>(*tree->xboGetChild(0));
        const auto& read = static_cast<const QV_XMLBasedObject_DOM&>(*back->xboGetChild(0));
        std::vector<QV_XMLQName> streamOrder;
        written.xboGetAttributeNames(streamOrder);
        // The reference order comes from putting the written element's names into a fresh table
        // one at a time. The element read from binary must list its names in this table's
        // iteration order.
        QV_XMLAttributeTable expected(10);
        for (const QV_XMLQName& name : streamOrder)
            expected.Put(name, *static_cast<const XMLPD_WString*>(written.xboGetAttribute(name)));
        std::vector<QV_XMLQName> readOrder;
        read.xboGetAttributeNames(readOrder);
        ASSERT_EQ(expected.Count(), readOrder.size()) << n;
        size_t i = 0;
        for (const QV_XMLAttributeEntry* e : expected) {
            EXPECT_TRUE(readOrder[i] == e->name) << n << " at " << i;
            // Values must survive too, not only the order of names.
            EXPECT_EQ(AttrValue(read, e->name), AttrValue(written, e->name));
            ++i;
        }
    }
}
