// Component data documents: identifier, name, help id, version and
// parameter data.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/comdat.h"

using namespace schematest;

TEST(ComdatDocument, ConvertsNormalisedThroughAllForms) {
    const std::string text = Rewrite(
        "<ComponentData xmlns=\"ComponentData.xsd\" HelpID=\"h.42\" ComponentName=\"Hot folder\" ComponentID=\"hf\">"
        "<VEXARDataDescription xmlns=\"Vexar.xsd\" Locked=\"false\"/>"
        "<Version xmlns=\"Version.xsd\" Major=\"1\"/><Version xmlns=\"Version.xsd\" Major=\"2\"/>"
        "<VEXARDescription xmlns=\"Vexar.xsd\"/>"
        "</ComponentData>");
    EXPECT_EQ(text, Lines({"<ComponentData xmlns=\"file:///ComponentData.xsd\" xmlns:ver=\"file:///Version.xsd\" "
                           "xmlns:vexar=\"file:///Vexar.xsd\" ComponentID=\"hf\" ComponentName=\"Hot folder\" "
                           "HelpID=\"h.42\">",
                           "\t<Version xmlns=\"file:///Version.xsd\" Major=\"2\" Minor=\"0\" Build=\"0\" Patch=\"0\"/>",
                           "\t<VEXARDataDescription xmlns=\"file:///Vexar.xsd\" Locked=\"false\">",
                           "\t</VEXARDataDescription>",
                           "\t<VEXARDescription xmlns=\"file:///Vexar.xsd\">",
                           "\t</VEXARDescription>",
                           "</ComponentData>"}));
    Tree tree = Parse(text);
    auto* data = As<comdat_ComponentData>(tree);
    ASSERT_TRUE(data);
    // The component name reads back as a UTF-16 string while the help id stays a narrow string.
    EXPECT_EQ(data->m_ComponentName.GetValue(), u"Hot folder");
    EXPECT_EQ(data->m_HelpID.GetValue(), "h.42");
    ASSERT_TRUE(data->c_Version && data->c_VEXARDataDescription);
    EXPECT_EQ(data->c_Version->m_Major.GetValue(), 2);
    // Three children: the Version, VEXARDataDescription and VEXARDescription; the dropped first
    // Version is not counted.
    EXPECT_EQ(data->xboGetChildCount(), 3u);
    EXPECT_TRUE(Validates(*data));
}

TEST(ComdatDocument, OptionalAttributesAndTheRequiredIdentifier) {
    // With only ComponentID present, the attribute list names just that one, so the unset optional
    // name and help id are neither listed nor written.
    Tree tree = Parse("<ComponentData xmlns=\"ComponentData.xsd\" ComponentID=\"c\"/>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(AttributeNames(*tree), (std::vector<std::string>{"comdat:ComponentID"}));
    EXPECT_EQ(Text(*tree), Lines({"<ComponentData xmlns=\"file:///ComponentData.xsd\" ComponentID=\"c\">",
                                  "</ComponentData>"}));
    EXPECT_TRUE(Validates(*tree));

    // Without ComponentID the document still reads and writes back unchanged, but validation
    // refuses it.
    tree = Parse("<ComponentData xmlns=\"ComponentData.xsd\" ComponentName=\"n\"/>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(Rewrite(Text(*tree)), Lines({"<ComponentData xmlns=\"file:///ComponentData.xsd\" ComponentName=\"n\">",
                                           "</ComponentData>"}));
    EXPECT_FALSE(Validates(*tree));
}
