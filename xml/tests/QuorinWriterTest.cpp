/*
 * Checks the binary writer by comparing XMLWriteToString output byte for byte with sequences built
 * from UStr, Atom, kEmptyAtom and Bytes, and by parsing the output back. Flag 1 yields
 * kPlainHeader plus the record body; flag 3 yields kZipHeader plus that body deflated. The tests
 * fix atom numbering by first use, where namespace declarations are placed (before the root,
 * before each child, an empty default), the text record coming after the children, and that
 * prefixes learned by earlier documents are not assumed.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "xml/tests/XMLTestSupport.h"
#include "xml/inc/QV_QuorinWriter.h"

using namespace xmltest;

namespace {

// A short Unicode string value of ASCII text (tag 33, total, units, bytes).
std::string UStr(const std::string& s)
{
    // For "b": 33 02 01 'b'.
    return Bytes({0x33, static_cast<int>(s.size() + 1), static_cast<int>(s.size())}) + s;
}

// A first-use atom (tag 32, length, bytes).
std::string Atom(const std::string& s)
{
    return Bytes({0x32, static_cast<int>(s.size())}) + s;
}

// Output is capped at 1 MiB; uncompress shrinks size to the bytes produced, and any failure,
// including overflow of the cap, is reported through the EXPECT.
std::string Inflate(const std::string& deflated)
{
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    int rc = uncompress(reinterpret_cast<Bytef*>(&out[0]), &size,
                        reinterpret_cast<const Bytef*>(deflated.data()), deflated.size());
    EXPECT_EQ(rc, Z_OK);
    out.resize(size);
    return out;
}

// An empty atom, as an absent prefix, is written as this one bare byte.
const std::string kEmptyAtom = Bytes({0x12});

}  // namespace

TEST(QuorinWriter, WorkedExampleGenericElementWithOneAttribute)
{
    auto root = Element(Name("r"));
    SetAttr(*root, Name("a"), "b");
    // Read as: start, empty prefix, Atom("r"); attribute record, empty prefix, Atom("a"),
    // UStr("b"); end.
    EXPECT_EQ(XMLWriteToString(*root, 1),
              kPlainHeader + Bytes({0x01, 0x12, 0x32, 0x01, 0x72, 0x03, 0x12, 0x32, 0x01, 0x61, 0x33, 0x02, 0x01,
                                    0x62, 0x02}));
}

TEST(QuorinWriter, CompressedFormIsThePlainBodyDeflated)
{
    auto root = Element(Name("r"));
    SetAttr(*root, Name("a"), "b");
    // Fifty identical children give deflate repetition to shrink.
    for (int i = 0; i < 50; ++i)
        AddChild(*root, Name("child"))->getText().SetValue(u"some text that repeats");
    std::string plain = XMLWriteToString(*root, 1);
    std::string zip = XMLWriteToString(*root, 3);
    ASSERT_EQ(zip.compare(0, kZipHeader.size(), kZipHeader), 0);
    // The deflated part must inflate to exactly the plain body, with its header removed.
    EXPECT_EQ(Inflate(zip.substr(kZipHeader.size())), plain.substr(kPlainHeader.size()));
    EXPECT_LT(zip.size(), plain.size());
}

TEST(QuorinWriter, NamespacedRootOpensTheOnlyDeclarationGroup)
{
    const QV_XMLNameSpace* n1 = NameSpace("bq1", "http://example.com/b1");
    const QV_XMLNameSpace* n2 = NameSpace("bq2", "http://example.com/b2");
    auto root = Element(Name("r", n1));
    AddChild(*root, Name("c", n2));
    // Atom numbers: xmlns 0, bq2 1, r 2, c 3.
    EXPECT_EQ(XMLWriteToString(*root, 1),
              kPlainHeader + Bytes({0x04}) + kEmptyAtom + Atom("xmlns") + UStr("http://example.com/b1") +
                  Bytes({0x04, 0x07}) + Atom("bq2") + UStr("http://example.com/b2") +
                  Bytes({0x01}) + kEmptyAtom + Atom("r") +
                  Bytes({0x01, 0x27, 0x01}) + Atom("c") + Bytes({0x02, 0x02}));
}

TEST(QuorinWriter, RootWithoutNamespaceLetsEachNamespacedChildDeclare)
{
    const QV_XMLNameSpace* n2 = NameSpace("bq2", "http://example.com/b2");
    auto root = Element(Name("r"));
    AddChild(*root, Name("c", n2));
    AddChild(*root, Name("c", n2));
    // Atom numbers: r 0, xmlns 1, c 2.
    EXPECT_EQ(XMLWriteToString(*root, 1),
              kPlainHeader + Bytes({0x01}) + kEmptyAtom + Atom("r") +
                  Bytes({0x04}) + kEmptyAtom + Atom("xmlns") + UStr("http://example.com/b2") +
                  Bytes({0x01}) + kEmptyAtom + Atom("c") + Bytes({0x02}) +
                  Bytes({0x04}) + kEmptyAtom + Bytes({0x27, 0x01}) + UStr("http://example.com/b2") +
                  Bytes({0x01}) + kEmptyAtom + Bytes({0x27, 0x02, 0x02, 0x02}));
}

TEST(QuorinWriter, ElementWithoutNamespaceInsideANamespaceGetsAnEmptyDefault)
{
    const QV_XMLNameSpace* n1 = NameSpace("bq1", "http://example.com/b1");
    auto root = Element(Name("r", n1));
    AddChild(*root, Name("n"));
    std::string bytes = XMLWriteToString(*root, 1);
    // xmlns 0, r 1, n 2
    EXPECT_EQ(bytes, kPlainHeader + Bytes({0x04}) + kEmptyAtom + Atom("xmlns") + UStr("http://example.com/b1") +
                         Bytes({0x01}) + kEmptyAtom + Atom("r") +
                         Bytes({0x04, 0x12, 0x07, 0x13}) +
                         Bytes({0x01}) + kEmptyAtom + Atom("n") + Bytes({0x02, 0x02}));

    // Parsed back, the child must again have no namespace while the root keeps n1.
    auto back = Parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getNameSpace(), n1);
    ASSERT_EQ(back->xboGetChildCount(), 1u);
    EXPECT_EQ(back->xboGetChild(0)->getNameSpace(), nullptr);
}

TEST(QuorinWriter, TextRecordFollowsTheChildren)
{
    auto root = Element(Name("r"));
    AddChild(*root, Name("c"));
    root->getText().SetValue(u"t");
    // The child closes first; the text record comes between it and the root's end.
    EXPECT_EQ(XMLWriteToString(*root, 1),
              kPlainHeader + Bytes({0x01}) + kEmptyAtom + Atom("r") + Bytes({0x01}) + kEmptyAtom + Atom("c") +
                  Bytes({0x02, 0x05}) + UStr("t") + Bytes({0x02}));
}

TEST(QuorinWriter, PrefixedAttributeOutsideAnyNamespaceIsDeclaredFirst)
{
    const QV_XMLNameSpace* xsi = NameSpace("xsi", "http://www.w3.org/2001/XMLSchema-instance");
    auto root = Element(Name("doc"));
    SetAttr(*root, Name("noNamespaceSchemaLocation", xsi), "doc.xsd");
    std::string bytes = XMLWriteToString(*root, 1);
    // The root has no namespace, yet a declaration comes before its start so the attribute's
    // prefix is bound.
    EXPECT_EQ(bytes.substr(0, kPlainHeader.size() + 1), kPlainHeader + Bytes({0x04}));
    auto back = Parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(AttrValue(*back, Name("noNamespaceSchemaLocation", xsi)), "doc.xsd");
}

TEST(QuorinWriter, AttributePrefixesAreBoundInTheStreamItself)
{
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"attribute in the parent's namespace",
         "<a xmlns='http://example.com/pw-e'><b xmlns='http://example.com/pw-a' xmlns:p='http://example.com/pw-e'"
         " p:k='1'/></a>"},
        {"attribute in the root's namespace below a namespace-less element",
         "<a xmlns='http://example.com/pw-r'><b xmlns='' xmlns:p='http://example.com/pw-r' p:k='1'/></a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tree = Parse(c.text);
        ASSERT_TRUE(tree);
        // Text XML is parsed, written in binary, then parsed again; the result must equal the
        // first tree and keep the attribute's name.
        auto back = Parse(XMLWriteToString(*tree, 1));
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->xboIsEqual(*tree));
        std::vector<QV_XMLQName> before, after;
        tree->xboGetChild(0)->xboGetAttributeNames(before);
        back->xboGetChild(0)->xboGetAttributeNames(after);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0], before[0]);
    }
}

TEST(QuorinWriter, PrefixesLearnedByEarlierDocumentsAreNotAssumed)
{
    // The first document teaches the process the prefix "pl" for the
    // namespace; the second uses the namespace only as a default. Its
    // binary form must not name the namespace by a prefix it never bound.
    ASSERT_TRUE(Parse("<pl:x xmlns:pl='http://example.com/pl-a'/>"));
    auto tree = Parse("<a xmlns='http://example.com/pl-a' xmlns:o='http://example.com/pl-o'>"
                      "<o:m><a xmlns='http://example.com/pl-a'/></o:m></a>");
    ASSERT_TRUE(tree);
    // The compressed form is used here.
    auto back = Parse(XMLWriteToString(*tree, 3));
    ASSERT_TRUE(back);
    const QV_XMLBasedObject* inner = back->xboGetChild(0)->xboGetChild(0);
    // The inner element written as a default must come back in the root's namespace, as in the
    // source tree.
    EXPECT_EQ(inner->getNameSpace(), tree->getNameSpace());
    EXPECT_EQ(tree->xboGetChild(0)->xboGetChild(0)->getNameSpace(), tree->getNameSpace());
    EXPECT_TRUE(back->xboIsEqual(*tree));
}
