// Layouts: signatures, sheets, surfaces and the placed-object family that
// shares one list of the surface.
#include <algorithm>

#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/products/lyt.h"

using namespace schematest;

namespace {

// One signature, sheet and surface. The surface holds a Subdivision followed by one element of
// each placed-object class, the last a bare PlacedObject with only an extra Note attribute.
const char* const kFull =
    "<Layout xmlns=\"layout.xsd\">"
    "<Signature TemplateName=\"t\" SignatureName=\"s\" DisplayName=\"Sig 1\" Sections=\"2\" CopyCount=\"100\">"
    "<Sheet SheetSize=\"1000 700\" WorkStyle=\"Perfecting\" PunchToPressSheet=\"12.5\" DisplayName=\"Sheet 1\""
    " UniqueID=\"u1\" PaperStockName=\"Gloss\" PaperWeightName=\"130g\" SideLay=\"Left\">"
    "<Surface Side=\"Front\" Key=\"k1\" DisplayName=\"F\">"
    "<Subdivision ID=\"d1\" SizeBox=\"0 0 500 700\" BleedBox=\"-3 -3 503 703\" Rotation=\"90\""
    " AlignmentEdge=\"Right\"/>"
    "<PlacedPage CTM=\"1 0 0 1 10 20\" TrimBox=\"0 0 210 297\" RunListIndex=\"3\" RunListPosition=\"1\""
    " BleedBox=\"-3 -3 213 300\" CenterHorizontal=\"true\" OffSet=\"1.5 2.5\" Scale=\"1 1\" ClipPath=\"p\""
    " Rotation=\"180\" KeepAspectRatio=\"true\" CenterVertical=\"false\" FitToPageHorizontal=\"true\""
    " FitToPageVertical=\"true\" Order=\"4\" TileID=\"t1\" AssemblyNodePageRange=\"1-4\" PlacementID=\"pl1\""
    " ProductVersion=\"2\"/>"
    "<PlacedMark CTM=\"0 1 -1 0 5 5\" ClipBox=\"0 0 10 10\" MarkDocURL=\"http://example.com/m.pdf\""
    " MarkDocIndex=\"1\" PlacementID=\"pl2\" TXFApply=\"true\" TXFApplyCalibration=\"false\"/>"
    "<PlacedMarkPlaceholder MarkType=\"ColorBar\" BoundingBox=\"0 0 5 100\" CollateIndex=\"1\" MarkText=\"x\""
    " Reserved=\"r\" Matrix=\"2 0 0 2 0 0\" MarkIndex=\"7\"/>"
    "<PlacedObject Note=\"bare\"/>"
    "</Surface></Sheet></Signature></Layout>";

}  // namespace

TEST(LytDocument, EveryClassConvertsUnchangedThroughBothBinaryForms) {
    // Rewriting keeps the attribute values and their order here. It moves the Subdivision after
    // the placed objects and adds the two unset PlacedMark flags, TXFApplyLinearization and
    // TXFApplySimulation, written as true.
    EXPECT_EQ(Rewrite(kFull),
              Lines({"<Layout xmlns=\"file:///layout.xsd\">",
                     "\t<Signature TemplateName=\"t\" SignatureName=\"s\" DisplayName=\"Sig 1\" Sections=\"2\" "
                     "CopyCount=\"100\">",
                     "\t\t<Sheet SheetSize=\"1000 700\" WorkStyle=\"Perfecting\" PunchToPressSheet=\"12.5\" "
                     "DisplayName=\"Sheet 1\" UniqueID=\"u1\" PaperStockName=\"Gloss\" PaperWeightName=\"130g\" "
                     "SideLay=\"Left\">",
                     "\t\t\t<Surface Side=\"Front\" Key=\"k1\" DisplayName=\"F\">",
                     "\t\t\t\t<PlacedPage CTM=\"1 0 0 1 10 20\" TrimBox=\"0 0 210 297\" RunListIndex=\"3\" "
                     "RunListPosition=\"1\" BleedBox=\"-3 -3 213 300\" CenterHorizontal=\"true\" OffSet=\"1.5 2.5\" "
                     "Scale=\"1 1\" ClipPath=\"p\" Rotation=\"180\" KeepAspectRatio=\"true\" "
                     "CenterVertical=\"false\" FitToPageHorizontal=\"true\" FitToPageVertical=\"true\" Order=\"4\" "
                     "TileID=\"t1\" AssemblyNodePageRange=\"1-4\" PlacementID=\"pl1\" ProductVersion=\"2\"/>",
                     "\t\t\t\t<PlacedMark CTM=\"0 1 -1 0 5 5\" ClipBox=\"0 0 10 10\" "
                     "MarkDocURL=\"http://example.com/m.pdf\" MarkDocIndex=\"1\" PlacementID=\"pl2\" "
                     "TXFApply=\"true\" TXFApplyLinearization=\"true\" TXFApplyCalibration=\"false\" "
                     "TXFApplySimulation=\"true\"/>",
                     "\t\t\t\t<PlacedMarkPlaceholder MarkType=\"ColorBar\" BoundingBox=\"0 0 5 100\" "
                     "CollateIndex=\"1\" MarkText=\"x\" Reserved=\"r\" Matrix=\"2 0 0 2 0 0\" MarkIndex=\"7\"/>",
                     "\t\t\t\t<PlacedObject Note=\"bare\"/>",
                     "\t\t\t\t<Subdivision ID=\"d1\" SizeBox=\"0 0 500 700\" BleedBox=\"-3 -3 503 703\" "
                     "Rotation=\"90\" AlignmentEdge=\"Right\"/>",
                     "\t\t\t</Surface>",
                     "\t\t</Sheet>",
                     "\t</Signature>",
                     "</Layout>"}));
    Tree tree = Parse(kFull);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(Validates(*tree));
    // A clone must write the same text as the parsed tree.
    ExpectSameClone(*tree, Text(*tree));
}

TEST(LytDocument, TheSurfaceKeepsEveryPlacedObjectClassInOneList) {
    Tree tree = Parse(kFull);
    auto* layout = As<lyt_Layout>(tree);
    ASSERT_TRUE(layout);
    // Each level keeps its children in a list; the first entry of each leads down to the one
    // surface.
    lyt_Surface* surface = layout->c_Signature[0]->c_Sheet[0]->c_Surface[0];
    // All four placed-object classes share c_PlacedObject in read order, while the Subdivision has
    // its own list.
    ASSERT_EQ(surface->c_PlacedObject.size(), 4u);
    ASSERT_EQ(surface->c_Subdivision.size(), 1u);
    auto* page = dynamic_cast<lyt_PlacedPage*>(surface->c_PlacedObject[0]);
    auto* mark = dynamic_cast<lyt_PlacedMark*>(surface->c_PlacedObject[1]);
    ASSERT_TRUE(page && mark);
    EXPECT_NE(dynamic_cast<lyt_PlacedMarkPlaceholder*>(surface->c_PlacedObject[2]), nullptr);
    // The bare element is built as PlacedObject itself, not as one of its subclasses.
    EXPECT_EQ(surface->c_PlacedObject[3]->xboGetClassID(), lyt_PlacedObject::classID);
    // Children held in the shared list still point back to the surface as parent.
    EXPECT_EQ(page->getParent(), surface);
    // tx is the fifth matrix number: "1 0 0 1 10 20" gives tx 10.
    EXPECT_EQ(page->m_CTM.GetValue().tx, 10.0);
    // Order is optional, so it must be checked as set before its value is read.
    ASSERT_TRUE(page->m_Order);
    EXPECT_EQ(page->m_Order->GetValue(), 4);
    EXPECT_EQ(mark->m_MarkDocURL.GetValue().GetText(), u"http://example.com/m.pdf");
    EXPECT_FALSE(mark->m_TXFApplyCalibration.GetValue());
    // Kind tests: own id, then the placed-object base, then the generic ones.
    EXPECT_EQ(page->xboGetClassID(), lyt_PlacedPage::classID);
    // xboIsA accepts the own class, the placed-object base and the generic DOM class, but not a
    // sibling class.
    EXPECT_TRUE(page->xboIsA(lyt_PlacedObject::staticClassID()));
    EXPECT_TRUE(page->xboIsA(QV_XMLBasedObject_DOM::staticClassID()));
    EXPECT_FALSE(page->xboIsA(lyt_PlacedMark::staticClassID()));
    EXPECT_FALSE(surface->c_PlacedObject[3]->xboIsA(lyt_PlacedPage::staticClassID()));
}

TEST(LytDocument, SurfaceChildrenAreOrderedAndNumberedByList) {
    Tree tree = Parse("<Surface xmlns=\"layout.xsd\" Side=\"Back\"><Stray/><Subdivision ID=\"d\"/>"
                      "<PlacedMark/><PlacedPage/></Surface>");
    ASSERT_TRUE(tree);
    // The stray element comes first in the input yet is written last. The Subdivision follows the
    // placed objects, and the mark stays before the page as read.
    ASSERT_EQ(tree->xboGetChildCount(), 4u);
    EXPECT_EQ(tree->xboGetChild(0)->xboGetClassID(), lyt_PlacedMark::classID);
    EXPECT_EQ(tree->xboGetChild(1)->xboGetClassID(), lyt_PlacedPage::classID);
    EXPECT_EQ(tree->xboGetChild(2)->xboGetClassID(), lyt_Subdivision::classID);
    // An unknown element is kept generic, with a name in the layout namespace.
    EXPECT_EQ(QNameToString(tree->xboGetChild(3)->getClassID()), "lyt:Stray");
    // Unset attributes that have start values are written: an identity CTM, zero indices and
    // rotation, false flags, and true for three of the mark's TXF flags.
    EXPECT_EQ(Text(*tree),
              Lines({"<Surface xmlns=\"file:///layout.xsd\" Side=\"Back\">",
                     "\t<PlacedMark CTM=\"1 0 0 1 0 0\" MarkDocIndex=\"0\" TXFApply=\"false\" "
                     "TXFApplyLinearization=\"true\" TXFApplyCalibration=\"true\" TXFApplySimulation=\"true\"/>",
                     "\t<PlacedPage CTM=\"1 0 0 1 0 0\" RunListIndex=\"0\" CenterHorizontal=\"false\" "
                     "Rotation=\"0\" KeepAspectRatio=\"false\" CenterVertical=\"false\" "
                     "FitToPageHorizontal=\"false\" FitToPageVertical=\"false\"/>",
                     "\t<Subdivision ID=\"d\" Rotation=\"0\"/>",
                     "\t<Stray/>",
                     "</Surface>"}));
    // A required matrix is always set; the unset boxes and pairs are listed
    // but not written, and fail validation.
    EXPECT_EQ(AttributeNames(*tree->xboGetChild(1)),
              (std::vector<std::string>{"lyt:CTM", "lyt:TrimBox", "lyt:RunListIndex", "lyt:BleedBox",
                                        "lyt:CenterHorizontal", "lyt:OffSet", "lyt:Scale", "lyt:Rotation",
                                        "lyt:KeepAspectRatio", "lyt:CenterVertical", "lyt:FitToPageHorizontal",
                                        "lyt:FitToPageVertical"}));
    // The page lacks its boxes and pairs, so the surface fails.
    EXPECT_FALSE(Validates(*tree));
}

TEST(LytDocument, EmptyHoldersKeepAnEndTagAndStrayElementsStayGeneric) {
    // A Sheet directly under Layout is kept generic and written after the Signature. Inside the
    // Signature, a Sheet with only a size still gets an end tag, and an empty Subdivision gains
    // Rotation 0.
    EXPECT_EQ(Rewrite("<Layout xmlns=\"layout.xsd\"><Sheet/><Signature><Sheet SheetSize=\"1 2\"/><Subdivision/>"
                      "</Signature></Layout>"),
              Lines({"<Layout xmlns=\"file:///layout.xsd\">",
                     "\t<Signature>",
                     "\t\t<Sheet SheetSize=\"1 2\">",
                     "\t\t</Sheet>",
                     "\t\t<Subdivision Rotation=\"0\"/>",
                     "\t</Signature>",
                     "\t<Sheet>",
                     "\t</Sheet>",
                     "</Layout>"}));
    // The stray sheet lacks its size but is not visited; the typed one is.
    EXPECT_TRUE(Validates(*Parse("<Layout xmlns=\"layout.xsd\"><Sheet/></Layout>")));
    EXPECT_FALSE(Validates(*Parse("<Layout xmlns=\"layout.xsd\"><Signature><Sheet/></Signature></Layout>")));
}

TEST(LytDocument, RequiredValuesEqualToTheirUnsetFormFailValidation) {
    // Each case fills the %s with an OffSet attribute or nothing; the 256-byte buffer below must
    // hold the result.
    const char* page = "<PlacedPage xmlns=\"layout.xsd\" TrimBox=\"0 0 1 1\" BleedBox=\"0 0 1 1\" Scale=\"1 1\"%s/>";
    // OffSet "-1 -1" counts as unset: it fails like an absent OffSet and is not written, whereas
    // "0 0" and "-1 0" pass and are written.
    struct Case {
        const char* extra;
        bool valid;
    } cases[] = {
        {" OffSet=\"0 0\"", true},
        {"", false},
        {" OffSet=\"-1 -1\"", false},
        {" OffSet=\"-1 0\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        char doc[256];
        snprintf(doc, sizeof doc, page, c.extra);
        Tree tree = Parse(doc);
        ASSERT_TRUE(tree);
        EXPECT_EQ(Validates(*tree), c.valid);
        // Being written and validating go together: OffSet appears in the text exactly for the
        // valid cases.
        EXPECT_EQ(Text(*tree).find("OffSet") != std::string::npos, c.valid);
    }
    // An empty Side fails and is dropped on writing, while an unlisted token such as Sideways
    // passes and is written back.
    struct SideCase {
        const char* side;
        bool valid;
        const char* written;
    } sides[] = {
        {"Front", true, " Side=\"Front\""},
        {"Sideways", true, " Side=\"Sideways\""},  // outside its set: kept as read
        {"", false, ""},
    };
    for (const SideCase& s : sides) {
        SCOPED_TRACE(s.side);
        Tree tree = Parse(std::string("<Surface xmlns=\"layout.xsd\" Side=\"") + s.side + "\"/>");
        ASSERT_TRUE(tree);
        EXPECT_EQ(Validates(*tree), s.valid);
        // Writing the parsed surface and rewriting that text must give an end-tagged surface
        // carrying just the expected Side.
        EXPECT_EQ(Rewrite(Text(*tree)),
                  Lines({(std::string("<Surface xmlns=\"file:///layout.xsd\"") + s.written + ">").c_str(),
                         "</Surface>"}));
    }
}

TEST(LytDocument, APlacedObjectEqualsAPageButNotTheOtherWayRound) {
    // Two elements with the same extra Note but a different CTM, one bare and one a page.
    Tree bare = Parse("<PlacedObject xmlns=\"layout.xsd\" CTM=\"1 0 0 1 0 0\" Note=\"n\"/>");
    Tree page = Parse("<PlacedPage xmlns=\"layout.xsd\" CTM=\"2 0 0 2 0 0\" Note=\"n\"/>");
    ASSERT_TRUE(bare && page);
    // The bare object keeps every attribute as text, "CTM" included (extra
    // attributes come in hash order).
    std::vector<std::string> names = AttributeNames(*bare);
    // Sorting removes the hash order so the comparison is stable.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lyt:CTM", "lyt:Note"}));
    Tree pageNoCTM = Parse("<PlacedPage xmlns=\"layout.xsd\" Note=\"n\"/>");
    EXPECT_FALSE(bare->xboIsEqual(*page));  // the extra attributes differ
    // Without its own CTM, the bare object equals the page even though the page's CTM is 2 0 0 2.
    // The page compared from its side finds a difference, so the comparison is not symmetric.
    EXPECT_TRUE(Parse("<PlacedObject xmlns=\"layout.xsd\" Note=\"n\"/>")->xboIsEqual(*page));
    EXPECT_FALSE(page->xboIsEqual(*Parse("<PlacedObject xmlns=\"layout.xsd\" Note=\"n\"/>")));
    // A page with no CTM holds the identity matrix, unlike the 2 0 0 2 page, so they differ.
    EXPECT_FALSE(page->xboIsEqual(*pageNoCTM));
}

TEST(LytDocument, CloneExcludingUsesExactClassIds) {
    Tree tree = Parse(kFull);
    ASSERT_TRUE(tree);
    auto surfaceOf = [](const Tree& t) { return As<lyt_Layout>(t)->c_Signature[0]->c_Sheet[0]->c_Surface[0]; };
    // Exclusion matches exact class ids: excluding PlacedObject removes only the bare one, leaving
    // the page, mark and placeholder.
    QV_XMLQNameSet bare{lyt_PlacedObject::staticClassID()};
    Tree noBare(tree->xboCloneExcluding(bare));
    ASSERT_EQ(surfaceOf(noBare)->c_PlacedObject.size(), 3u);
    // Children of the clone point to the cloned surface, not the original.
    EXPECT_EQ(surfaceOf(noBare)->c_PlacedObject[0]->getParent(), surfaceOf(noBare));
    // Excluding the page and Subdivision ids leaves three placed objects starting with the mark,
    // and an empty subdivision list.
    QV_XMLQNameSet pages{lyt_PlacedPage::staticClassID(), lyt_Subdivision::staticClassID()};
    Tree noPages(tree->xboCloneExcluding(pages));
    lyt_Surface* s = surfaceOf(noPages);
    ASSERT_EQ(s->c_PlacedObject.size(), 3u);
    EXPECT_EQ(s->c_PlacedObject[0]->xboGetClassID(), lyt_PlacedMark::classID);
    EXPECT_EQ(s->c_Subdivision.size(), 0u);
    // The source tree keeps all four placed objects.
    EXPECT_EQ(surfaceOf(tree)->c_PlacedObject.size(), 4u);
}

TEST(LytDocument, PlacedObjectListsCompareWithoutRegardToOrder) {
    // Both lists compare as unordered: the subdivisions and the placed objects are given in
    // different orders yet match.
    EXPECT_TRUE(Equal("<Surface xmlns=\"layout.xsd\" Side=\"Front\"><PlacedPage Order=\"1\"/><PlacedMark/>"
                      "<Subdivision ID=\"a\"/><Subdivision ID=\"b\"/></Surface>",
                      "<Surface xmlns=\"layout.xsd\" Side=\"Front\"><Subdivision ID=\"b\"/><PlacedMark/>"
                      "<Subdivision ID=\"a\"/><PlacedPage Order=\"1\"/></Surface>"));
    // A set Order against an unset one makes the pages differ.
    EXPECT_FALSE(Equal("<Surface xmlns=\"layout.xsd\"><PlacedPage Order=\"1\"/></Surface>",
                       "<Surface xmlns=\"layout.xsd\"><PlacedPage/></Surface>"));
}

TEST(LytDocument, NameGlobalsAndConstantsBelongToTheirClass) {
    // Name globals of different classes compare equal by value.
    EXPECT_EQ(lyt_Signature::qn_DisplayName, lyt_Surface::qn_DisplayName);
    EXPECT_EQ(lyt_PlacedPage::qn_CTM, lyt_PlacedMark::qn_CTM);
    EXPECT_EQ(QNameToString(lyt_Subdivision::qn_AlignmentEdge), "lyt:AlignmentEdge");
    EXPECT_EQ(AtomText(lyt_Surface::en_Side_Back.GetValue()), "Back");
    // Enumeration constants of different classes with the same token are equal in value but
    // separate objects.
    EXPECT_EQ(lyt_Sheet::en_SideLay_Left, lyt_Subdivision::en_AlignmentEdge_Left);
    EXPECT_NE(&lyt_Sheet::en_SideLay_Left, &lyt_Subdivision::en_AlignmentEdge_Left);
    EXPECT_EQ(AtomText(lyt_Subdivision::en_AlignmentEdge_Unknown.GetValue()), "Unknown");
}
