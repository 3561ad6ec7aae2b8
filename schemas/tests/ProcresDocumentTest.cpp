// Processing resource documents: droplets per dot with their number lists.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/procres.h"

using namespace schematest;

TEST(ProcresDocument, ConvertsNormalisedThroughAllForms) {
    const std::string text =
        Rewrite("<procres:DropletsPerDot xmlns:procres=\"procres\" procres:BitsPerPixel=\"2\">"
                "<procres:DropletInfo PicoLiterList=\" 3e1  -0.125 \" DropletList=\"0.5 1 2.25\" ColorName=\"Cyan\""
                " Calibrateable=\"true\"/>"
                "<procres:Stray/>"
                "<procres:DropletInfo ColorName=\"Black\" DropletList=\"1\" Note=\"n\">"
                "<procres:DropletInfo ColorName=\"Inner\" DropletList=\"2\"/></procres:DropletInfo>"
                "</procres:DropletsPerDot>");
    EXPECT_EQ(text, Lines({"<DropletsPerDot xmlns=\"file:///procres\" BitsPerPixel=\"2\" UnitSize=\"1\">",
                           "\t<DropletInfo ColorName=\"Cyan\" DropletList=\"0.5 1 2.25\" Calibrateable=\"true\" "
                           "PicoLiterList=\"30 -0.125\"/>",
                           "\t<DropletInfo ColorName=\"Black\" DropletList=\"1\" Note=\"n\">",
                           "\t\t<DropletInfo ColorName=\"Inner\" DropletList=\"2\"/>",
                           "\t</DropletInfo>",
                           "\t<Stray/>",
                           "</DropletsPerDot>"}));

    Tree tree = Parse(text);
    auto* root = As<procres_DropletsPerDot>(tree);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->m_BitsPerPixel.GetValue(), 2);
    EXPECT_EQ(root->m_UnitSize.GetValue(), 1);
    // Only the two top-level infos are typed members. The Inner info nested in Black is not
    // counted here.
    ASSERT_EQ(root->c_DropletInfo.size(), 2u);
    const procres_DropletInfo& cyan = *root->c_DropletInfo[0];
    EXPECT_EQ(cyan.m_DropletList.GetValue(), (std::vector<double>{0.5, 1, 2.25}));
    // Calibrateable exists only because the Cyan element gave it. For Black it stays null, as the
    // next lines check.
    ASSERT_TRUE(cyan.m_Calibrateable);
    EXPECT_TRUE(cyan.m_Calibrateable->GetValue());
    EXPECT_EQ(root->c_DropletInfo[1]->m_Calibrateable, nullptr);
    // Under Black, the nested DropletInfo is held as a generic child rather than a typed member.
    EXPECT_EQ(root->c_DropletInfo[1]->xboGetChildCount(), 1u);  // the nested info is generic
    // Three children: the two typed infos plus the generic Stray.
    EXPECT_EQ(root->xboGetChildCount(), 3u);
    EXPECT_TRUE(Validates(*root));

    ExpectSameClone(*root, text);
    QV_XMLQNameSet infos{procres_DropletInfo::staticClassID()};
    // Excluding the DropletInfo class drops both infos and everything under them. Stray is kept,
    // along with the root's attributes BitsPerPixel 2 and UnitSize 1.
    Tree bare(root->xboCloneExcluding(infos));
    EXPECT_EQ(Text(*bare), Lines({"<DropletsPerDot xmlns=\"file:///procres\" BitsPerPixel=\"2\" UnitSize=\"1\">",
                                  "\t<Stray/>", "</DropletsPerDot>"}));
}

TEST(ProcresDocument, StartValuesAreWrittenAndAnEmptyRootKeepsItsEndTag) {
    // With no attributes and no children, the root still gets BitsPerPixel 0 and UnitSize 1. It is
    // written with a separate end tag rather than self-closed.
    EXPECT_EQ(Rewrite("<DropletsPerDot xmlns=\"procres\"/>"),
              Lines({"<DropletsPerDot xmlns=\"file:///procres\" BitsPerPixel=\"0\" UnitSize=\"1\">",
                     "</DropletsPerDot>"}));
    Tree tree = Parse("<DropletInfo xmlns=\"procres\" ColorName=\"c\" DropletList=\"1\" PicoLiterList=\"   \"/>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(AttributeNames(*tree), (std::vector<std::string>{"procres:ColorName", "procres:DropletList"}));
    EXPECT_EQ(tree->xboGetAttribute(procres_DropletInfo::qn_Calibrateable), nullptr);
    EXPECT_NE(tree->xboGetAttribute(procres_DropletInfo::qn_PicoLiterList), nullptr);
    EXPECT_EQ(Text(*tree), Lines({"<DropletInfo xmlns=\"file:///procres\" ColorName=\"c\" DropletList=\"1\"/>"}));
}

TEST(ProcresDocument, ListsCompareCountAndOrder) {
    const char* form = "<DropletInfo xmlns=\"procres\" ColorName=\"c\" DropletList=\"%s\"/>";
    auto doc = [&](const char* list) {
        char buf[256];
        // The form plus the list must fit in 256 bytes; snprintf cuts off anything longer.
        snprintf(buf, sizeof buf, form, list);
        return std::string(buf);
    };
    // Lists compare by their numbers, not their spelling: "1.0  +2e0" reads as 1 and 2. Reversing
    // the order or adding a third entry makes the lists unequal.
    EXPECT_TRUE(Equal(doc("1 2"), doc("1.0  +2e0")));
    EXPECT_FALSE(Equal(doc("1 2"), doc("2 1")));
    EXPECT_FALSE(Equal(doc("1 2"), doc("1 2 2")));
    // A list read from the binary number-list record equals the one read from text.
    Tree fromText = Parse(doc("0.5 1 2.25"));
    ASSERT_TRUE(fromText);
    // The binary text is read back through the same Parse as XML text.
    Tree fromBinary = Parse(Binary(*fromText, false));
    ASSERT_TRUE(fromBinary);
    EXPECT_TRUE(fromBinary->xboIsEqual(*fromText));
}

// Cases, in order: an empty ColorName fails. A DropletList of spaces alone has no number and
// fails. One bare info inside DropletsPerDot fails the whole root. An info under the undeclared X
// is never checked, so that document passes.
TEST(ProcresDocument, ValidationWantsAColourNameAndANumber) {
    struct Case {
        const char* doc;
        bool valid;
    } cases[] = {
        {"<DropletInfo xmlns=\"procres\" ColorName=\"c\" DropletList=\"1\"/>", true},
        {"<DropletInfo xmlns=\"procres\" ColorName=\"\" DropletList=\"1\"/>", false},
        {"<DropletInfo xmlns=\"procres\" ColorName=\"c\" DropletList=\" \"/>", false},
        {"<DropletsPerDot xmlns=\"procres\"><DropletInfo ColorName=\"c\" DropletList=\"1\"/><DropletInfo/>"
         "</DropletsPerDot>",
         false},
        {"<DropletsPerDot xmlns=\"procres\"><X><DropletInfo/></X></DropletsPerDot>", true},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
}

TEST(ProcresDocument, ARefusedFlagEndsTheParse) {
    // A boolean attribute given as "yes" instead of true or false stops the parse rather than
    // being skipped.
    EXPECT_TRUE(Refused("<DropletsPerDot xmlns=\"procres\"><DropletInfo Calibrateable=\"yes\"/></DropletsPerDot>"));
}
