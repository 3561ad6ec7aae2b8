// Result metadata: property sets and colour information through every class.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/products/RMD.h"

using namespace schematest;

namespace {

// Uses every class, with children and attributes out of their written order. Width and NDensity
// carry five decimals so that rounding shows.
const char* const kFull =
    "<Metadata xmlns=\"ResultMetadata.xsd\" Job=\"j1\">"
    "<ColorInformation><Color Name=\"Cyan\" ColorType=\"Process\" InkType=\"Normal\" Policy=\"Keep\" ID=\"c1\""
    " NDensity=\"1.23456\" MapTo=\"C\" Encoding=\"2\" OriginalName=\"cyan\">"
    "<LinkedColor Name=\"Blue\"/><ColorValue ColorSpace=\"CMYK\" Value=\"1 0 0 0\"/>"
    "<ColorValue ColorSpace=\"LAB\" Value=\"55 -37 -50\"/></Color></ColorInformation>"
    "<PropertySet ID=\"p1\" DataFamily=\"PDF\" ColorModel=\"Composite\" Creator=\"me\" FileSize=\"1024\""
    " Uploader=\"u\" DocName=\"d.pdf\" DocPath=\"/x/d.pdf\" NrOfPages=\"8\" Width=\"595.27559\" Height=\"841.5\""
    " NotificationID=\"3\" IsSplitFromDoc=\"true\" ParentID=\"p0\" Certified=\"1\" PreflightReport=\"r.xml\""
    " Revision=\"5\" PreflightReportType=\"warning\" Resolution=\"300 600\" CopyCount=\"2\">"
    "<Boxes TrimBox=\"0 0 10 20\" MediaBox=\"0 0 12 22\"/><PDFLayer Name=\"L1\"/><ColorID ID=\"c1\"/>"
    "<PDFLayer Name=\"L2\"/></PropertySet>"
    "<PropertySet ID=\"p2\"/></Metadata>";

}  // namespace

TEST(RMDDocument, EveryClassConvertsUnchangedThroughBothBinaryForms) {
    // The writer follows declaration order rather than input order. PropertySets come before
    // ColorInformation, ID moves after IsSplitFromDoc, ColorID and the PDFLayers precede Boxes,
    // and ColorValues precede LinkedColor. Width is written as 595.2756 but NDensity as 1.234600,
    // so the two use different number formats.
    EXPECT_EQ(Rewrite(kFull),
              Lines({"<Metadata xmlns=\"file:///ResultMetadata.xsd\" Job=\"j1\">",
                     "\t<PropertySet DataFamily=\"PDF\" ColorModel=\"Composite\" Creator=\"me\" FileSize=\"1024\" "
                     "Uploader=\"u\" DocName=\"d.pdf\" DocPath=\"/x/d.pdf\" NrOfPages=\"8\" Width=\"595.2756\" "
                     "Height=\"841.5\" NotificationID=\"3\" IsSplitFromDoc=\"true\" ID=\"p1\" ParentID=\"p0\" "
                     "Certified=\"1\" PreflightReport=\"r.xml\" Revision=\"5\" PreflightReportType=\"warning\" "
                     "Resolution=\"300 600\" CopyCount=\"2\">",
                     "\t\t<ColorID ID=\"c1\"/>",
                     "\t\t<PDFLayer Name=\"L1\"/>",
                     "\t\t<PDFLayer Name=\"L2\"/>",
                     "\t\t<Boxes TrimBox=\"0 0 10 20\" MediaBox=\"0 0 12 22\"/>",
                     "\t</PropertySet>",
                     "\t<PropertySet ID=\"p2\">",
                     "\t</PropertySet>",
                     "\t<ColorInformation>",
                     "\t\t<Color Name=\"Cyan\" ColorType=\"Process\" NDensity=\"1.234600\" InkType=\"Normal\" "
                     "Policy=\"Keep\" MapTo=\"C\" Encoding=\"2\" OriginalName=\"cyan\" ID=\"c1\">",
                     "\t\t\t<ColorValue ColorSpace=\"CMYK\" Value=\"1 0 0 0\"/>",
                     "\t\t\t<ColorValue ColorSpace=\"LAB\" Value=\"55 -37 -50\"/>",
                     "\t\t\t<LinkedColor Name=\"Blue\"/>",
                     "\t\t</Color>",
                     "\t</ColorInformation>",
                     "</Metadata>"}));
    Tree tree = Parse(kFull);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(Validates(*tree));
    // After conversion, the tree must also validate and clone to the same text.
    ExpectSameClone(*tree, Text(*tree));
}

TEST(RMDDocument, TypedMembersHoldTheParsedValues) {
    Tree tree = Parse(kFull);
    auto* root = As<RMD_Metadata>(tree);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->c_PropertySet.size(), 2u);
    const RMD_PropertySet& p = *root->c_PropertySet[0];
    EXPECT_EQ(p.getParent(), root);
    // Enumerated attributes are held by value and compare directly with the constants. Optional
    // numbers and flags are pointers.
    EXPECT_EQ(p.m_DataFamily, RMD_PropertySet::en_DataFamily_PDF);
    ASSERT_TRUE(p.m_FileSize && p.m_Width && p.m_IsSplitFromDoc);
    EXPECT_EQ(p.m_FileSize->GetValue(), 1024);
    // Exact equality holds because the value read is 595.2756, not the 595.27559 given in the
    // source.
    EXPECT_EQ(p.m_Width->GetValue(), 595.2756);
    EXPECT_TRUE(p.m_IsSplitFromDoc->GetValue());
    EXPECT_EQ(p.m_PreflightReport.GetValue(), "r.xml");
    // "300 600" reads as a pair, with y taking the second number.
    EXPECT_EQ(p.m_Resolution.GetValue().y, 600.0);
    ASSERT_TRUE(p.c_Boxes);
    // The source gives no BleedBox, so the inline value reports unset rather than an empty box.
    EXPECT_FALSE(p.c_Boxes->m_BleedBox.IsSet());
    EXPECT_EQ(p.c_PDFLayer.size(), 2u);
    // The second PropertySet has no FileSize, so the pointer stays null.
    EXPECT_FALSE(root->c_PropertySet[1]->m_FileSize);
    ASSERT_TRUE(root->c_ColorInformation);
    const RMD_Color& c = *root->c_ColorInformation->c_Color[0];
    EXPECT_EQ(c.m_InkType, RMD_Color::en_InkType_Normal);
    EXPECT_EQ(c.c_ColorValue[1]->m_ColorSpace, RMD_ColorValue::en_ColorSpace_LAB);
    // Typed children first in declaration order, then the generic ones.
    EXPECT_EQ(root->xboGetChildCount(), 3u);
    // Two PropertySets precede it, so ColorInformation is child 2.
    EXPECT_EQ(root->xboGetChild(2), root->c_ColorInformation.get());
}

TEST(RMDDocument, NameGlobalsAndConstantsBelongToTheirClass) {
    // One name global per declaring class, all equal.
    EXPECT_EQ(RMD_Color::qn_Name, RMD_LinkedColor::qn_Name);
    EXPECT_EQ(RMD_Color::qn_Name, RMD_PDFLayer::qn_Name);
    EXPECT_NE(&RMD_Color::qn_Name, &RMD_PDFLayer::qn_Name);
    EXPECT_EQ(QNameToString(RMD_PropertySet::qn_PreflightReportType), "RMD:PreflightReportType");
    // Constants are interned tokens; a set closes with "Unknown".
    EXPECT_EQ(AtomText(RMD_PropertySet::en_DataFamily_8bitRaster.GetValue()), "8bitRaster");
    EXPECT_EQ(AtomText(RMD_Color::en_ColorType_OsmiraDarkestColor.GetValue()), "OsmiraDarkestColor");
    EXPECT_EQ(AtomText(RMD_Color::en_Policy_Unknown.GetValue()), "Unknown");
    // Both "Unknown" constants hold the same token, so they are equal across sets.
    EXPECT_EQ(RMD_Color::en_Policy_Unknown, RMD_ColorValue::en_ColorSpace_Unknown);
    EXPECT_EQ(AtomText(RMD_ColorValue::en_ColorSpace_VORMANE.GetValue()), "VORMANE");
}

TEST(RMDDocument, RequiredAttributesAreListedButOnlyValidationRefusesThem) {
    Tree tree = Parse("<Metadata xmlns=\"ResultMetadata.xsd\"><PropertySet DocName=\"d\"/></Metadata>");
    auto* root = As<RMD_Metadata>(tree);
    ASSERT_TRUE(root);
    // The required ID is listed though absent, the rewrite writes only DocName, and only Validates
    // refuses the element.
    EXPECT_EQ(AttributeNames(*root->c_PropertySet[0]), (std::vector<std::string>{"RMD:DocName", "RMD:ID"}));
    EXPECT_EQ(Rewrite(Text(*root)), Lines({"<Metadata xmlns=\"file:///ResultMetadata.xsd\">",
                                           "\t<PropertySet DocName=\"d\">", "\t</PropertySet>", "</Metadata>"}));
    EXPECT_FALSE(Validates(*root));

    // The %s takes each case's inner content, and snprintf below formats it into a 512-byte
    // buffer. Longer content would be cut short and would no longer parse.
    const char* colour = "<Color xmlns=\"ResultMetadata.xsd\" Name=\"n\" ColorType=\"Spot\" InkType=\"Opaque\""
                         " Policy=\"Convert\" ID=\"i\">%s</Color>";
    struct Case {
        const char* inner;
        bool valid;
    } cases[] = {
        {"", true},
        {"<ColorValue ColorSpace=\"RGB\" Value=\"1 2 3\"/>", true},
        {"<ColorValue ColorSpace=\"RGB\"/>", false},
        {"<LinkedColor/>", false},
        {"<Stray><LinkedColor/></Stray>", true},  // generic children are not visited
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        char doc[512];
        snprintf(doc, sizeof doc, colour, c.inner);
        Tree t = Parse(doc);
        ASSERT_TRUE(t);
        EXPECT_EQ(Validates(*t), c.valid);
    }
    // Policy is required, so leaving it out fails validation, although the document parses.
    Tree noPolicy = Parse("<Color xmlns=\"ResultMetadata.xsd\" Name=\"n\" ColorType=\"Spot\" InkType=\"Opaque\" ID=\"i\"/>");
    ASSERT_TRUE(noPolicy);
    EXPECT_FALSE(Validates(*noPolicy));
}

TEST(RMDDocument, ValuesFollowTheirTypes) {
    // Integers read the number at the start of the text (1.2346 lies just
    // below its decimal, so the sixth digit carries); absent optional
    // values stay absent; inline numbers are always written.
    EXPECT_EQ(Rewrite("<PropertySet xmlns=\"ResultMetadata.xsd\" ID=\"a\" Certified=\"yes\" Width=\"1.23456\"/>"),
              Lines({"<PropertySet xmlns=\"file:///ResultMetadata.xsd\" Width=\"1.234600\" ID=\"a\" Certified=\"0\">",
                     "</PropertySet>"}));
    // "Gold" lies outside the ColorType set and is kept. The absent NDensity and Encoding are
    // written as 0.
    EXPECT_EQ(Rewrite("<Color xmlns=\"ResultMetadata.xsd\" Name=\"n\" ColorType=\"Gold\"/>"),
              Lines({"<Color xmlns=\"file:///ResultMetadata.xsd\" Name=\"n\" ColorType=\"Gold\" NDensity=\"0\" "
                     "Encoding=\"0\">",
                     "</Color>"}));
    // A flag rejects "1", which an integer would accept, and refusing it fails the whole document.
    EXPECT_TRUE(Refused("<PropertySet xmlns=\"ResultMetadata.xsd\" IsSplitFromDoc=\"1\"/>"));
}

TEST(RMDDocument, SingleChildrenAreReplacedAndStrayOnesStayGeneric) {
    // The second ColorInformation replaces the first, and within it the later Color is typed while
    // the stray PropertySet stays generic after it. The second Boxes replaces the first.
    EXPECT_EQ(Rewrite("<Metadata xmlns=\"ResultMetadata.xsd\">"
                      "<ColorInformation><Color Name=\"first\"/></ColorInformation>"
                      "<ColorInformation><PropertySet ID=\"stray\"/><Color Name=\"second\"/></ColorInformation>"
                      "<PropertySet ID=\"p\"><Boxes TrimBox=\"1 1 1 1\"/><Boxes BleedBox=\"2 2 2 2\"/>"
                      "</PropertySet></Metadata>"),
              Lines({"<Metadata xmlns=\"file:///ResultMetadata.xsd\">",
                     "\t<PropertySet ID=\"p\">",
                     "\t\t<Boxes BleedBox=\"2 2 2 2\"/>",
                     "\t</PropertySet>",
                     "\t<ColorInformation>",
                     "\t\t<Color Name=\"second\" NDensity=\"0\" Encoding=\"0\">",
                     "\t\t</Color>",
                     "\t\t<PropertySet ID=\"stray\">",
                     "\t\t</PropertySet>",
                     "\t</ColorInformation>",
                     "</Metadata>"}));
}

TEST(RMDDocument, ListsCompareWithoutRegardToOrder) {
    const char* ab = "<ColorInformation xmlns=\"ResultMetadata.xsd\"><Color Name=\"a\"/><Color Name=\"b\"/>"
                     "</ColorInformation>";
    const char* ba = "<ColorInformation xmlns=\"ResultMetadata.xsd\"><Color Name=\"b\"/><Color Name=\"a\"/>"
                     "</ColorInformation>";
    const char* aa = "<ColorInformation xmlns=\"ResultMetadata.xsd\"><Color Name=\"a\"/><Color Name=\"a\"/>"
                     "</ColorInformation>";
    const char* a = "<ColorInformation xmlns=\"ResultMetadata.xsd\"><Color Name=\"a\"/></ColorInformation>";
    // Lists are equal when they have the same length and every element of the first finds an equal
    // one in the second.
    EXPECT_TRUE(Equal(ab, ba));
    EXPECT_TRUE(Equal(aa, ab));   // every own element finds an equal one
    EXPECT_FALSE(Equal(ab, aa));  // "b" finds none
    // One element against two fails on length, even though "a" has a match.
    EXPECT_FALSE(Equal(a, ab));
}

TEST(RMDDocument, CloneExcludingAndClearReachEveryTypedDepth) {
    Tree tree = Parse(kFull);
    ASSERT_TRUE(tree);
    // The excluded classes are dropped at every depth of the copy. LinkedColor is kept.
    QV_XMLQNameSet values{RMD_ColorValue::staticClassID(), RMD_Boxes::staticClassID()};
    // The Tree takes ownership of the clone returned by xboCloneExcluding.
    Tree copy(tree->xboCloneExcluding(values));
    auto* root = As<RMD_Metadata>(copy);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->c_PropertySet[0]->c_Boxes);
    const RMD_Color* colour = root->c_ColorInformation->c_Color[0];
    EXPECT_EQ(colour->c_ColorValue.size(), 0u);
    EXPECT_EQ(colour->c_LinkedColor.size(), 1u);
    // The copied colour points to the copy's ColorInformation, not to the original's.
    EXPECT_EQ(colour->getParent(), root->c_ColorInformation.get());
    // The source tree keeps both ColorValues.
    EXPECT_EQ(As<RMD_Metadata>(tree)->c_ColorInformation->c_Color[0]->c_ColorValue.size(), 2u);

    Tree messy = Parse("<Metadata xmlns=\"ResultMetadata.xsd\" a=\"1\"><Stray/>"
                       "<PropertySet ID=\"p\" b=\"2\"><Boxes c=\"3\"><Stray/></Boxes></PropertySet></Metadata>");
    ASSERT_TRUE(messy);
    // With these arguments, the expected text drops the undeclared attributes a, b and c at every
    // level. It keeps ID and both Stray elements, with the generic one moved after the typed
    // PropertySet.
    messy->xboClear(true, false);
    EXPECT_EQ(Text(*messy), Lines({"<Metadata xmlns=\"file:///ResultMetadata.xsd\">",
                                   "\t<PropertySet ID=\"p\">",
                                   "\t\t<Boxes>",
                                   "\t\t\t<Stray/>",
                                   "\t\t</Boxes>",
                                   "\t</PropertySet>",
                                   "\t<Stray/>",
                                   "</Metadata>"}));
}
