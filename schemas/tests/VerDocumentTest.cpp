// The version element: the smallest generated class, embedded by other
// schemas and a document root of its own.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/products/ver.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

// The two Version classes share a local name but not a QName: ver_Version's ID carries the ver
// prefix and compares unequal to vexar_Version's, so each has its own registration.
TEST(VerDocument, ItsOwnNamespaceSetsItApartFromTheParameterSchemasVersion) {
    const QV_XMLQName id = ver_Version::staticClassID();
    EXPECT_EQ(QNameToString(id), "ver:Version");
    ASSERT_NE(id.getNameSpace(), nullptr);
    EXPECT_EQ(AtomText(id.getNameSpace()->getPrefix()), "ver");
    // Looking the name up by its text must give back a QName equal to the class ID, so the prefix
    // registered for this namespace is ver.
    EXPECT_EQ(id, QV_XMLNameSpaceMgr::instance().getNameFromText("ver:Version"));
    EXPECT_NE(id, vexar_Version::staticClassID());
    EXPECT_EQ(QNameToString(ver_Version::qn_Patch), "ver:Patch");
    // The namespace, not the local name, selects the class.
    Tree tree = Parse("<Version xmlns=\"Version.xsd\"/>");
    EXPECT_NE(As<ver_Version>(tree), nullptr);
    Tree other = Parse("<Version xmlns=\"Vexar.xsd\"/>");
    EXPECT_NE(As<vexar_Version>(other), nullptr);
}

// Even an empty element is expected to come back with all four numbers set to zero. They are
// written in the order Major, Minor, Build, Patch; vexar's Version writes Patch before Build.
TEST(VerDocument, AllFourNumbersAreAlwaysWrittenInDeclarationOrder) {
    EXPECT_EQ(Rewrite("<Version xmlns=\"Version.xsd\"/>"),
              Lines({"<Version xmlns=\"file:///Version.xsd\" Major=\"0\" Minor=\"0\" Build=\"0\" Patch=\"0\"/>"}));
    // The attributes are prefixed and given in reverse. The typed members, the attribute list and
    // the written line all show the reading order has no effect, and the prefix is resolved
    // through its namespace.
    Tree tree = Parse("<v:Version xmlns:v=\"Version.xsd\" v:Patch=\"4\" v:Build=\"3\" v:Minor=\"2\" v:Major=\"1\"/>");
    auto* v = As<ver_Version>(tree);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->m_Major.GetValue(), 1);
    EXPECT_EQ(v->m_Patch.GetValue(), 4);
    EXPECT_EQ(AttributeNames(*v), (std::vector<std::string>{"ver:Major", "ver:Minor", "ver:Build", "ver:Patch"}));
    EXPECT_TRUE(Validates(*v));
    EXPECT_EQ(Text(*v),
              Lines({"<Version xmlns=\"file:///Version.xsd\" Major=\"1\" Minor=\"2\" Build=\"3\" Patch=\"4\"/>"}));
}

TEST(VerDocument, NumbersAreReadLenientlyAndWrittenAsPlainDecimals) {
    // Worked values from the expected line: "7.25" gives 7, "x1" gives 0, "-3" stays -3 and
    // "12abc" gives 12. A leading integer is kept, the rest is dropped, and text with no leading
    // digits becomes zero.
    EXPECT_EQ(Rewrite("<Version xmlns=\"Version.xsd\" Major=\"7.25\" Minor=\"x1\" Build=\"-3\" Patch=\"12abc\"/>"),
              Lines({"<Version xmlns=\"file:///Version.xsd\" Major=\"7\" Minor=\"0\" Build=\"-3\" Patch=\"12\"/>"}));
}

TEST(VerDocument, UndeclaredPartsStayGenericAndAreCompared) {
    // Label and Note are not declared, yet both survive. The extra attribute is written after the
    // four numbers, and the text is written before the child element.
    EXPECT_EQ(Rewrite("<Version xmlns=\"Version.xsd\" Label=\"beta\" Major=\"2\"><Note/>text</Version>"),
              Lines({"<Version xmlns=\"file:///Version.xsd\" Major=\"2\" Minor=\"0\" Build=\"0\" Patch=\"0\" "
                     "Label=\"beta\">",
                     "text", "\t<Note/>", "</Version>"}));
    Tree tree = Parse("<Version xmlns=\"Version.xsd\"><Note/></Version>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->xboGetChildCount(), 1u);

    // Leaving out Minor equals writing Minor="0", and attribute order does not matter. A changed
    // number or an extra undeclared attribute makes the two unequal.
    const char* same = "<Version xmlns=\"Version.xsd\" Major=\"1\" Patch=\"2\"/>";
    EXPECT_TRUE(Equal(same, "<Version xmlns=\"Version.xsd\" Patch=\"2\" Major=\"1\" Minor=\"0\"/>"));
    EXPECT_FALSE(Equal(same, "<Version xmlns=\"Version.xsd\" Major=\"1\" Patch=\"3\"/>"));
    EXPECT_FALSE(Equal(same, "<Version xmlns=\"Version.xsd\" Major=\"1\" Patch=\"2\" Label=\"b\"/>"));
}
