// Translation table documents: modules with their translations and their own
// version element.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/trans.h"
#include "schemas/products/ver.h"

using namespace schematest;

namespace {

// The root is given with a trans prefix. The writer emits the same namespace as the default,
// without a prefix, as the expected text at 434 shows.
std::string Table(const std::string& modules) {
    return "<trans:Translations xmlns:trans=\"Translations.xsd\">" + modules + "</trans:Translations>";
}

}  // namespace

TEST(TransDocument, ConvertsNormalisedThroughAllForms) {
    // Attributes are rewritten in declared order: Name before Language, then ID, StringID and STR.
    // The module's Version moves after its translations and gains Build and Minor as 0. Entities
    // are written escaped again.
    const std::string text =
        Rewrite(Table("<trans:Module Language=\"de\" Name=\"Main\">"
                      "<trans:Version Patch=\"4\" Major=\"1\"/>"
                      "<trans:Translation STR=\"Öffnen &amp; &lt;mehr&gt;\" StringID=\"open\" ID=\"12\"/>"
                      "<trans:Translation ID=\"13\"/>"
                      "</trans:Module>"
                      "<trans:Module Name=\"Empty\" Language=\"en\"/>"));
    EXPECT_EQ(text, Lines({"<Translations xmlns=\"file:///Translations.xsd\">",
                           "\t<Module Name=\"Main\" Language=\"de\">",
                           "\t\t<Translation ID=\"12\" StringID=\"open\" STR=\"Öffnen &amp; &lt;mehr&gt;\"/>",
                           "\t\t<Translation ID=\"13\"/>",
                           "\t\t<Version Build=\"0\" Major=\"1\" Minor=\"0\" Patch=\"4\"/>",
                           "\t</Module>",
                           "\t<Module Name=\"Empty\" Language=\"en\">",
                           "\t</Module>",
                           "</Translations>"}));

    Tree tree = Parse(text);
    auto* root = As<trans_Translations>(tree);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->c_Module.size(), 2u);
    const trans_Module& main = *root->c_Module[0];
    ASSERT_EQ(main.c_Translation.size(), 2u);
    EXPECT_EQ(main.c_Translation[0]->m_ID.GetValue(), 12);
    // On reading, the entities are decoded, so the typed STR holds the literal ampersand and angle
    // brackets.
    EXPECT_EQ(main.c_Translation[0]->m_STR.GetValue(), u"Öffnen & <mehr>");
    EXPECT_EQ(AtomText(main.c_Translation[0]->m_StringID.GetValue()), "open");
    ASSERT_TRUE(main.c_Version);
    EXPECT_EQ(main.c_Version->m_Patch.GetValue(), 4);
    EXPECT_EQ(main.c_Version->getParent(), &main);
    EXPECT_TRUE(Validates(*root));
    // A clone compares equal and writes byte-identical text.
    Tree copy(root->xboClone());
    EXPECT_TRUE(copy->xboIsEqual(*root));
    EXPECT_EQ(Text(*copy), text);
}

TEST(TransDocument, EmptyElementsAndStartValues) {
    EXPECT_EQ(Rewrite("<Translations xmlns=\"Translations.xsd\"/>"),
              Lines({"<Translations xmlns=\"file:///Translations.xsd\">", "</Translations>"}));
    // An empty Version is written with all four numbers at 0.
    EXPECT_EQ(Rewrite("<Version xmlns=\"Translations.xsd\"/>"),
              Lines({"<Version xmlns=\"file:///Translations.xsd\" Build=\"0\" Major=\"0\" Minor=\"0\" Patch=\"0\"/>"}));
    Tree tree = Parse("<Translation xmlns=\"Translations.xsd\" STR=\"x\"/>");
    ASSERT_TRUE(tree);
    // ID is always listed because it has a start value. Optional strings appear only when they are
    // non-empty, so the empty STR in the second parse leaves STR out.
    EXPECT_EQ(AttributeNames(*tree), (std::vector<std::string>{"trans:ID", "trans:STR"}));
    tree = Parse("<Translation xmlns=\"Translations.xsd\" StringID=\"s\" STR=\"\"/>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(AttributeNames(*tree), (std::vector<std::string>{"trans:ID", "trans:StringID"}));
    EXPECT_EQ(Text(*tree), Lines({"<Translation xmlns=\"file:///Translations.xsd\" ID=\"0\" StringID=\"s\"/>"}));
}

TEST(TransDocument, OnlyTheSchemasOwnElementsFillTheMembers) {
    // ver:Version below can only become a ver_Version object if the version schema is registered.
    ASSERT_NE(ver_Version::staticClassID().getNameSpace(), nullptr);  // the version schema is loaded
    Tree tree = Parse(Table("<trans:Translation ID=\"1\"/>"
                            "<trans:Module Name=\"m\" Language=\"l\">"
                            "<ver:Version xmlns:ver=\"Version.xsd\"/>"
                            "<trans:Version Build=\"1\"/><trans:Version Build=\"2\"/>"
                            "</trans:Module>"));
    auto* root = As<trans_Translations>(tree);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->c_Module.size(), 1u);
    // A Translation directly under the root is not a module member. It stays a generic child next
    // to the single module.
    EXPECT_EQ(root->xboGetChildCount(), 2u);  // the stray translation is generic
    const trans_Module& module = *root->c_Module[0];
    ASSERT_TRUE(module.c_Version);
    // The second trans:Version replaces the first, which is not kept at all, as the text check
    // below shows.
    EXPECT_EQ(module.c_Version->m_Build.GetValue(), 2);
    ASSERT_EQ(module.xboGetChildCount(), 2u);
    // The module's own Version member is child 0, and the foreign ver:Version is a generic child
    // after it, even in the written text.
    EXPECT_EQ(module.xboGetChild(0), module.c_Version.get());
    EXPECT_NE(dynamic_cast<const ver_Version*>(module.xboGetChild(1)), nullptr);
    const std::string text = Text(*root);
    EXPECT_EQ(text.find("Build=\"1\""), std::string::npos);
    EXPECT_LT(text.find("<Version Build=\"2\""), text.find("<ver:Version"));
}

TEST(TransDocument, TranslationListsCompareRegardlessOfOrderButByLength) {
    const std::string a = "<trans:Translation ID=\"1\" STR=\"a\"/>", b = "<trans:Translation ID=\"2\" STR=\"b\"/>";
    auto module = [](const std::string& translations) {
        return Table("<trans:Module Name=\"m\" Language=\"l\">" + translations + "</trans:Module>");
    };
    EXPECT_TRUE(Equal(module(a + b), module(b + a)));
    // Lists of different lengths differ both ways before any element is matched.
    EXPECT_FALSE(Equal(module(a + b), module(a)));
    EXPECT_FALSE(Equal(module(a), module(a + b)));
    // Matches are not consumed: [a, a] finds each a in [a, b], not the reverse.
    EXPECT_TRUE(Equal(module(a + a), module(a + b)));
    EXPECT_FALSE(Equal(module(a + b), module(a + a)));
}

TEST(TransDocument, AModuleWithoutANameConvertsButDoesNotValidate) {
    // A module without Name converts, and Name is simply not written.
    const std::string text = Rewrite(Table("<trans:Module Language=\"fr\"/>"));
    EXPECT_EQ(text.find("Name="), std::string::npos);
    Tree tree = Parse(text);
    ASSERT_TRUE(tree);
    // Name is still listed in its declared position even though it was never given.
    EXPECT_EQ(AttributeNames(*tree->xboGetChild(0)), (std::vector<std::string>{"trans:Name", "trans:Language"}));
    EXPECT_FALSE(Validates(*tree));
    // An empty Language counts as unset and fails validation just as a missing Name does.
    EXPECT_FALSE(Validates(*Parse(Table("<trans:Module Name=\"n\" Language=\"\"/>"))));
    // Translations and versions have nothing to check.
    EXPECT_TRUE(Validates(*Parse(Table("<trans:Module Name=\"n\" Language=\"l\"><trans:Translation/>"
                                       "<trans:Version/></trans:Module>"))));
}
