// Product descriptions: the product, its parts and production sets, the
// blocks they carry, and the parameter lists of the vexar schema they hold.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/products/CPROD.h"

using namespace schematest;

namespace {

// The attributes a bare Product is written with: its enumerations and booleans at their start
// values. The tests at 962 and 1051 expect them.
const char* const kProductDefaults =
    "ProductType=\"Bound\" ProductSubType=\"BoundText\" BindingEdge=\"Left\" SpineDirection=\"AlongGrain\" "
    "Orientation=\"Portrait\" ApplyShingling=\"false\" UseLayoutEditor=\"false\" PartType=\"Default\" "
    "AdvancedFoldSheetNumbering=\"false\"";

// A one-tuple parameter list in the vexar namespace, under the prefix v. FullProduct puts it into
// every holder of such a list.
const char* const kTuples = "<v:ParamTupleList><v:ParamTuple ParamName=\"a\"><v:ParamValue_Integer value=\"1\"/>"
                            "</v:ParamTuple></v:ParamTupleList>";

// Every class of the schema, blocks given out of declaration order.
std::string FullProduct() {
    // The product's blocks are given in the reverse of the order in which they are written, and so
    // are the part's children. Orientation comes last in both the source and the output. This
    // shows that the writer reorders children rather than keeping the source order.
    const std::string t = kTuples;
    return "<Product xmlns=\"CommonProduct.xsd\" xmlns:v=\"Vexar.xsd\" Name=\"Book\" BindingStyle=\"PerfectBound\""
           " SpineWidth=\"12.25\" MillingDepth=\"3\" Stock=\"s\" PaperType=\"Coated\" PaperWeight=\"90gsm\""
           " PaperThickness=\"0.1\" PartCopyCount=\"500\" PartMargins=\"m\" PressSheetLayout=\"l\""
           " PaginationScheme=\"ps\" PaginationSchemeData=\"psd\" GlueZones=\"g\" ProductType=\"Unbound\""
           " ProductSubType=\"UnboundSignAndDisplay\" BindingEdge=\"Top\" SpineDirection=\"DontCare\""
           " Orientation=\"Landscape\" ApplyShingling=\"true\" UseLayoutEditor=\"true\" PartType=\"Cover\""
           " AdvancedFoldSheetNumbering=\"true\">"
           "<JobPresets><JobPreset Name=\"p\" Category=\"c\">" + t + "</JobPreset></JobPresets>"
           "<GlueZoneData>" + t + "</GlueZoneData>"
           "<PressSheetLayoutData>" + t + "</PressSheetLayoutData>"
           "<MarginsData>" + t + "</MarginsData>"
           "<BindingStyleData>" + t + "</BindingStyleData>"
           "<ShinglingRules>" + t + "</ShinglingRules>"
           "<CoverOverhang Head=\"1\" Foot=\"2\" Face=\"3\"/>"
           "<Bleed Head=\"3\" Foot=\"3\" Face=\"3\" Spine=\"0\"/>"
           "<PageSize Width=\"210\" Height=\"297\"/>"
           "<ImpositionPagesSideMappings MainImpositionOperationID=\"op1\">"
           "<ImpositionPagesSideMapping ImpositionOperationID=\"op1\">" + t +
           "<ImpositionPagesFoldSheetMapping>" + t + "</ImpositionPagesFoldSheetMapping>"
           "<ImpositionPressSheetNumbers><v:ParamValueList><v:ParamValue_Integer value=\"7\"/></v:ParamValueList>"
           "</ImpositionPressSheetNumbers></ImpositionPagesSideMapping></ImpositionPagesSideMappings>"
           "<ProductionSets><ProductionSet Key=\"1\" Name=\"A\" Comment=\"c\" Prefix=\"x\" Default=\"true\">"
           "<SideRange Range=\"1-8\"/></ProductionSet></ProductionSets>"
           "<Parts><Part Key=\"1\" Name=\"Cover\" Comment=\"c\" ApplyShingling=\"false\" BindingStyle=\"b\""
           " PatchColor=\"2\" JobPartID=\"j\" CommentURL=\"http://example.com/a b\" Stock=\"s\" PaperType=\"t\""
           " PaperWeight=\"250gsm\" PaperThickness=\"0.25\" CopyCount=\"3\" Margins=\"m\" PaginationScheme=\"p\""
           " PaginationSchemeData=\"d\" Type=\"Cover\" Independant=\"true\" KeepPagesOnSeparateSignatures=\"true\""
           " Orientation=\"Landscape\" SpineDirection=\"AgainstGrain\">"
           "<CoverStyle FrontFlapWidth=\"80\" BackFlapWidth=\"80\" SpinePanelWidth=\"12.25\" SingleSided=\"true\""
           " ContentAsSpread=\"true\" FrontFlap=\"true\" BackFlap=\"true\" SpinePanel=\"true\""
           " SpinePanelAutoWidth=\"true\" SpineContentType=\"BleedFront\"/>"
           "<MarginsData/><BindingStyleData/><Bleed Spine=\"2\"/>"
           "<Colors Colorspace=\"CMYK\"><SpotColor Name=\"Gold\" MustMatch=\"true\"/><SpotColor Name=\"Silver\"/>"
           "</Colors><PageSize Width=\"420\" Height=\"297\"/><PageRange Range=\"1-4\"/></Part></Parts>"
           "<Orientation Angle=\"90\"/>"
           "</Product>";
}

// The parameter list of kTuples as written (element names carry no prefix:
// the list declares its namespace as the default) at a depth of `depth` tabs.
std::string TupleLines(int depth) {
    // Each nested line gets one more tab than `in`, and every line ends in CR LF.
    const std::string in(static_cast<size_t>(depth), '\t');
    return in + "<ParamTupleList xmlns=\"file:///Vexar.xsd\">\r\n" + in + "\t<ParamTuple ParamName=\"a\">\r\n" +
           in + "\t\t<ParamValue_Integer value=\"1\"/>\r\n" + in + "\t</ParamTuple>\r\n" + in +
           "</ParamTupleList>\r\n";
}

std::string FullProductText() {
    std::string out = Lines({
        "<Product xmlns=\"file:///CommonProduct.xsd\" xmlns:vexar=\"file:///Vexar.xsd\" Name=\"Book\" "
        "BindingStyle=\"PerfectBound\" SpineWidth=\"12.25\" MillingDepth=\"3\" Stock=\"s\" PaperType=\"Coated\" "
        "PaperWeight=\"90gsm\" PaperThickness=\"0.1\" PartCopyCount=\"500\" PartMargins=\"m\" "
        "PressSheetLayout=\"l\" PaginationScheme=\"ps\" PaginationSchemeData=\"psd\" GlueZones=\"g\" "
        "ProductType=\"Unbound\" ProductSubType=\"UnboundSignAndDisplay\" BindingEdge=\"Top\" "
        "SpineDirection=\"DontCare\" Orientation=\"Landscape\" ApplyShingling=\"true\" UseLayoutEditor=\"true\" "
        "PartType=\"Cover\" AdvancedFoldSheetNumbering=\"true\">",
        "\t<Parts>",
        "\t\t<Part Key=\"1\" Name=\"Cover\" Comment=\"c\" ApplyShingling=\"false\" BindingStyle=\"b\" "
        "PatchColor=\"2\" JobPartID=\"j\" CommentURL=\"http://example.com/a b\" Stock=\"s\" PaperType=\"t\" "
        "PaperWeight=\"250gsm\" PaperThickness=\"0.25\" CopyCount=\"3\" Margins=\"m\" PaginationScheme=\"p\" "
        "PaginationSchemeData=\"d\" Type=\"Cover\" Independant=\"true\" KeepPagesOnSeparateSignatures=\"true\" "
        "Orientation=\"Landscape\" SpineDirection=\"AgainstGrain\">",
        "\t\t\t<PageRange Range=\"1-4\"/>",
        "\t\t\t<PageSize Width=\"420\" Height=\"297\"/>",
        "\t\t\t<Colors Colorspace=\"CMYK\">",
        "\t\t\t\t<SpotColor Name=\"Gold\" MustMatch=\"true\"/>",
        "\t\t\t\t<SpotColor Name=\"Silver\" MustMatch=\"false\"/>",
        "\t\t\t</Colors>",
        "\t\t\t<Bleed Spine=\"2\"/>",
        "\t\t\t<BindingStyleData>",
        "\t\t\t</BindingStyleData>",
        "\t\t\t<MarginsData>",
        "\t\t\t</MarginsData>",
        "\t\t\t<CoverStyle FrontFlapWidth=\"80\" BackFlapWidth=\"80\" SpinePanelWidth=\"12.25\" "
        "SingleSided=\"true\" ContentAsSpread=\"true\" FrontFlap=\"true\" BackFlap=\"true\" SpinePanel=\"true\" "
        "SpinePanelAutoWidth=\"true\" SpineContentType=\"BleedFront\"/>",
        "\t\t</Part>",
        "\t</Parts>",
        "\t<ProductionSets>",
        "\t\t<ProductionSet Key=\"1\" Name=\"A\" Comment=\"c\" Prefix=\"x\" Default=\"true\">",
        "\t\t\t<SideRange Range=\"1-8\"/>",
        "\t\t</ProductionSet>",
        "\t</ProductionSets>",
        "\t<ImpositionPagesSideMappings MainImpositionOperationID=\"op1\">",
        "\t\t<ImpositionPagesSideMapping ImpositionOperationID=\"op1\">",
    });
    // Inside the mapping the order matches the source: tuple list, fold-sheet mapping, then
    // press-sheet numbers. The value list gains Sorted="true".
    out += TupleLines(3) + "\t\t\t<ImpositionPagesFoldSheetMapping>\r\n" + TupleLines(4) +
           "\t\t\t</ImpositionPagesFoldSheetMapping>\r\n"
           "\t\t\t<ImpositionPressSheetNumbers>\r\n"
           "\t\t\t\t<ParamValueList xmlns=\"file:///Vexar.xsd\" Sorted=\"true\">\r\n"
           "\t\t\t\t\t<ParamValue_Integer value=\"7\"/>\r\n"
           "\t\t\t\t</ParamValueList>\r\n"
           "\t\t\t</ImpositionPressSheetNumbers>\r\n"
           "\t\t</ImpositionPagesSideMapping>\r\n"
           "\t</ImpositionPagesSideMappings>\r\n"
           "\t<PageSize Width=\"210\" Height=\"297\"/>\r\n"
           "\t<Bleed Head=\"3\" Foot=\"3\" Face=\"3\" Spine=\"0\"/>\r\n"
           "\t<CoverOverhang Head=\"1\" Foot=\"2\" Face=\"3\"/>\r\n";
    // The five tuple-list holders in the product's written order, each holding the list two tabs
    // deep.
    for (const char* block : {"ShinglingRules", "BindingStyleData", "MarginsData", "PressSheetLayoutData",
                              "GlueZoneData"})
        out += std::string("\t<") + block + ">\r\n" + TupleLines(2) + "\t</" + block + ">\r\n";
    // JobPresets is the last typed child. The stray Orientation follows it, and the text ends with
    // CR LF.
    out += "\t<JobPresets>\r\n\t\t<JobPreset Name=\"p\" Category=\"c\">\r\n" + TupleLines(3) +
           "\t\t</JobPreset>\r\n\t</JobPresets>\r\n\t<Orientation Angle=\"90\"/>\r\n</Product>\r\n";
    return out;
}

}  // namespace

TEST(CPRODDocument, EveryClassConvertsUnchangedThroughBothBinaryForms) {
    // The rewritten text must equal the hand-written form exactly. The parsed tree must also
    // validate, and it is passed to ExpectSameClone together with that text.
    const std::string text = Rewrite(FullProduct());
    EXPECT_EQ(text, FullProductText());
    Tree tree = Parse(FullProduct());
    ASSERT_TRUE(tree);
    EXPECT_TRUE(Validates(*tree));
    ExpectSameClone(*tree, text);
}

TEST(CPRODDocument, TypedMembersHoldTheParsedValuesAndTheParameterLists) {
    Tree tree = Parse(FullProduct());
    auto* product = As<CPROD_Product>(tree);
    ASSERT_TRUE(product);
    EXPECT_EQ(product->m_ProductType, CPROD_Product::en_ProductType_Unbound);
    // SpineWidth and PartCopyCount are optional and are tested for presence before their values
    // are read.
    ASSERT_TRUE(product->m_SpineWidth && product->m_PartCopyCount);
    EXPECT_EQ(product->m_SpineWidth->GetValue(), 12.25);
    EXPECT_EQ(product->m_PartCopyCount->GetValue(), 500);
    ASSERT_TRUE(product->c_Parts && product->c_Parts->c_Part.size() == 1);
    const CPROD_Part& part = *product->c_Parts->c_Part[0];
    EXPECT_EQ(part.m_Name.GetValue(), u"Cover");
    // The URL is kept verbatim, with its space.
    EXPECT_EQ(part.m_CommentURL.GetValue(), u"http://example.com/a b");
    ASSERT_TRUE(part.m_ApplyShingling);
    // The part's own ApplyShingling is present and false, while the product's is true.
    EXPECT_FALSE(part.m_ApplyShingling->GetValue());
    ASSERT_TRUE(part.c_CoverStyle && part.c_CoverStyle->m_FrontFlapWidth);
    EXPECT_EQ(part.c_CoverStyle->m_SpineContentType, CPROD_CoverStyle::en_SpineContentType_BleedFront);
    ASSERT_TRUE(part.c_Colors);
    EXPECT_EQ(part.c_Colors->c_SpotColor.size(), 2u);
    EXPECT_EQ(part.c_PageSize->m_Width.GetValue(), 420.0);
    EXPECT_EQ(product->c_ProductionSets->c_ProductionSet[0]->c_SideRange->m_Range.GetValue(), u"1-8");

    // Children of the parameter description schema, recognised by their own ids.
    const CPROD_ImpositionPagesSideMapping* mapping = product->c_ImpositionPagesSideMappings->c_ImpositionPagesSideMapping[0];
    ASSERT_TRUE(mapping->c_ParamTupleList && mapping->c_ImpositionPagesFoldSheetMapping &&
                mapping->c_ImpositionPressSheetNumbers);
    EXPECT_EQ(mapping->c_ParamTupleList->c_ParamTuple.size(), 1u);
    // The list's parent is the mapping that holds it, not the product.
    EXPECT_EQ(mapping->c_ParamTupleList->getParent(), mapping);
    ASSERT_TRUE(mapping->c_ImpositionPressSheetNumbers->c_ParamValueList);
    EXPECT_EQ(mapping->c_ImpositionPressSheetNumbers->c_ParamValueList->c_ParamValue.size(), 1u);
    for (const CPROD_Product* p : {product}) {
        EXPECT_TRUE(p->c_ShinglingRules->c_ParamTupleList && p->c_BindingStyleData->c_ParamTupleList &&
                    p->c_MarginsData->c_ParamTupleList && p->c_PressSheetLayoutData->c_ParamTupleList &&
                    p->c_GlueZoneData->c_ParamTupleList && p->c_JobPresets->c_JobPreset[0]->c_ParamTupleList);
    }
    // Typed members first (12 singles, all present), then the stray orientation.
    EXPECT_EQ(product->xboGetChildCount(), 13u);
    // Children are counted in table order: Parts is 0 and JobPresets is 11. The stray Orientation
    // comes twelfth, with Angle kept as an attribute named CPROD:Angle.
    EXPECT_EQ(product->xboGetChild(0), product->c_Parts.get());
    EXPECT_EQ(product->xboGetChild(11), product->c_JobPresets.get());
    auto* orientation = dynamic_cast<const CPROD_Orientation*>(product->xboGetChild(12));
    ASSERT_TRUE(orientation);
    EXPECT_EQ(AttributeNames(*orientation), (std::vector<std::string>{"CPROD:Angle"}));
}

TEST(CPRODDocument, EnumeratedAttributesStartAtTheirConstants) {
    Tree product = Parse("<Product xmlns=\"CommonProduct.xsd\"/>");
    ASSERT_TRUE(As<CPROD_Product>(product));
    // With no attributes given, the product is written with every start value and still validates.
    EXPECT_EQ(Rewrite(Text(*product)), Lines({(std::string("<Product xmlns=\"file:///CommonProduct.xsd\" ") +
                                               kProductDefaults + ">").c_str(),
                                              "</Product>"}));
    EXPECT_TRUE(Validates(*product));
    EXPECT_EQ(As<CPROD_Product>(product)->m_Orientation.GetValue(),
              CPROD_Product::en_Orientation_Portrait.GetValue());

    Tree part = Parse("<Part xmlns=\"CommonProduct.xsd\"/>");
    ASSERT_TRUE(part);
    EXPECT_EQ(Rewrite(Text(*part)),
              Lines({"<Part xmlns=\"file:///CommonProduct.xsd\" Key=\"0\" PatchColor=\"0\" Type=\"Default\" "
                     "Independant=\"false\" KeepPagesOnSeparateSignatures=\"false\" Orientation=\"Portrait\" "
                     "SpineDirection=\"AlongGrain\">",
                     "</Part>"}));
    // Name is listed among the attributes in declared order, yet the text above does not write it.
    EXPECT_EQ(AttributeNames(*part),
              (std::vector<std::string>{"CPROD:Key", "CPROD:Name", "CPROD:PatchColor", "CPROD:Type",
                                        "CPROD:Independant", "CPROD:KeepPagesOnSeparateSignatures",
                                        "CPROD:Orientation", "CPROD:SpineDirection"}));
    EXPECT_FALSE(Validates(*part));  // no name

    // The booleans start at false and SpineContentType starts at Page.
    EXPECT_EQ(Rewrite("<CoverStyle xmlns=\"CommonProduct.xsd\"/>"),
              Lines({"<CoverStyle xmlns=\"file:///CommonProduct.xsd\" SingleSided=\"false\" ContentAsSpread=\"false\" "
                     "FrontFlap=\"false\" BackFlap=\"false\" SpinePanel=\"false\" SpinePanelAutoWidth=\"false\" "
                     "SpineContentType=\"Page\"/>"}));
    // A copy takes the source's value, not the start value.
    Tree landscape = Parse("<Product xmlns=\"CommonProduct.xsd\" Orientation=\"Landscape\"/>");
    Tree copy(landscape->xboClone());
    EXPECT_EQ(As<CPROD_Product>(copy)->m_Orientation, CPROD_Product::en_Orientation_Landscape);
    // Excluding the Parts class leaves the attribute value copied as well.
    Tree trimmed(landscape->xboCloneExcluding(QV_XMLQNameSet{CPROD_Parts::staticClassID()}));
    EXPECT_EQ(As<CPROD_Product>(trimmed)->m_Orientation, CPROD_Product::en_Orientation_Landscape);
}

TEST(CPRODDocument, AnEmptiedEnumerationIsUnsetAndAnUnknownTokenIsKept) {
    struct Case {
        const char* doc;
        const char* written;
        bool valid;
    } cases[] = {
        {"<CoverStyle xmlns=\"CommonProduct.xsd\" SpineContentType=\"\"/>", "", false},
        {"<CoverStyle xmlns=\"CommonProduct.xsd\" SpineContentType=\"Gatefold\"/>", " SpineContentType=\"Gatefold\"",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        Tree tree = Parse(c.doc);
        ASSERT_TRUE(tree);
        EXPECT_EQ(Validates(*tree), c.valid);
        const std::vector<std::string> names = AttributeNames(*tree);
        EXPECT_EQ(names.back(), "CPROD:SpineContentType");
        // Not through Rewrite: an emptied value is not written, so reading the
        // output again starts the attribute at its constant once more.
        EXPECT_EQ(Text(*tree),
                  Lines({(std::string("<CoverStyle xmlns=\"file:///CommonProduct.xsd\" SingleSided=\"false\" "
                                      "ContentAsSpread=\"false\" FrontFlap=\"false\" BackFlap=\"false\" "
                                      "SpinePanel=\"false\" SpinePanelAutoWidth=\"false\"") +
                         c.written + "/>")
                             .c_str()}));
    }
    // The same holds for a Product: an empty BindingEdge is neither written nor valid.
    Tree product = Parse("<Product xmlns=\"CommonProduct.xsd\" BindingEdge=\"\"/>");
    ASSERT_TRUE(product);
    EXPECT_FALSE(Validates(*product));
    EXPECT_EQ(Text(*product).find("BindingEdge"), std::string::npos);
}

TEST(CPRODDocument, OptionalNumbersAreWrittenOnlyWhenRead) {
    // Shingling: always on a product, on a part only when given.
    Tree part = Parse("<Part xmlns=\"CommonProduct.xsd\" Name=\"n\"/>");
    EXPECT_EQ(Text(*part).find("ApplyShingling"), std::string::npos);
    EXPECT_NE(Text(*Parse("<Product xmlns=\"CommonProduct.xsd\"/>")).find("ApplyShingling=\"false\""),
              std::string::npos);

    // The unknown attribute Mark is kept and written after the typed one.
    EXPECT_EQ(Rewrite("<Bleed xmlns=\"CommonProduct.xsd\" Spine=\"1.23456\" Mark=\"x\"/>"),
              Lines({"<Bleed xmlns=\"file:///CommonProduct.xsd\" Spine=\"1.234600\" Mark=\"x\"/>"}));
    Tree bleed = Parse("<Bleed xmlns=\"CommonProduct.xsd\" Spine=\"2\"/>");
    ASSERT_TRUE(bleed);
    EXPECT_EQ(AttributeNames(*bleed), (std::vector<std::string>{"CPROD:Spine"}));
    EXPECT_EQ(bleed->xboGetAttribute(CPROD_Bleed::qn_Head), nullptr);
    EXPECT_NE(bleed->xboGetAttribute(CPROD_Bleed::qn_Spine), nullptr);
    // Presence counts in comparison: Head="0" is not equal to Head absent.
    EXPECT_FALSE(Equal("<Bleed xmlns=\"CommonProduct.xsd\" Head=\"0\"/>", "<Bleed xmlns=\"CommonProduct.xsd\"/>"));
    // Width and Height are written as 0 when absent, unlike Bleed's members.
    EXPECT_EQ(Rewrite("<PageSize xmlns=\"CommonProduct.xsd\"/>"),
              Lines({"<PageSize xmlns=\"file:///CommonProduct.xsd\" Width=\"0\" Height=\"0\"/>"}));
    // A value that its type refuses ends the parse; a real reads whatever its length.
    EXPECT_TRUE(Refused("<SpotColor xmlns=\"CommonProduct.xsd\" MustMatch=\"yes\"/>"));
    // The 31-digit fraction is read in full, and its value is written as plain 1.
    Tree cover = Parse("<CoverStyle xmlns=\"CommonProduct.xsd\" FrontFlapWidth=\"1.0000000000000000000000000000001\"/>");
    ASSERT_TRUE(cover);
    EXPECT_NE(Text(*cover).find(" FrontFlapWidth=\"1\" "), std::string::npos);
}

TEST(CPRODDocument, TypedChildrenAreWrittenInTableOrderAndStrayOnesAfterThem) {
    const std::string defaults = std::string("<Product xmlns=\"file:///CommonProduct.xsd\" ") + kProductDefaults + ">";
    // The Part placed directly in the Product has no typed home there. It is written after Parts,
    // ProductionSets and JobPresets, which are given out of order in the source.
    EXPECT_EQ(Rewrite("<Product xmlns=\"CommonProduct.xsd\"><JobPresets/><Part Name=\"stray\"/><Parts/>"
                      "<ProductionSets/></Product>"),
              Lines({defaults.c_str(), "\t<Parts>", "\t</Parts>", "\t<ProductionSets>", "\t</ProductionSets>",
                     "\t<JobPresets>", "\t</JobPresets>",
                     "\t<Part Key=\"0\" Name=\"stray\" PatchColor=\"0\" Type=\"Default\" Independant=\"false\" "
                     "KeepPagesOnSeparateSignatures=\"false\" Orientation=\"Portrait\" SpineDirection=\"AlongGrain\">",
                     "\t</Part>",
                     "</Product>"}));
    // The unknown attribute Note is kept, and the Parts element has no children.
    Tree parts = Parse("<Parts xmlns=\"CommonProduct.xsd\" Note=\"n\"/>");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->xboGetChildCount(), 0u);
    EXPECT_EQ(AttributeNames(*parts), (std::vector<std::string>{"CPROD:Note"}));

    // Inside a part: a second page size replaces the first; orientation and
    // side-range elements have no typed home there.
    Tree part = Parse("<Part xmlns=\"CommonProduct.xsd\" Name=\"n\"><Orientation/><PageSize Width=\"1\"/>"
                      "<SideRange Range=\"1\"/><PageSize Width=\"2\"/><PageRange Range=\"1-2\"/></Part>");
    ASSERT_TRUE(part);
    // Four children: PageRange, the second PageSize (Width 2, Height written as 0), then the
    // strays Orientation and SideRange in source order.
    EXPECT_EQ(part->xboGetChildCount(), 4u);
    EXPECT_EQ(Text(*part),
              Lines({"<Part xmlns=\"file:///CommonProduct.xsd\" Key=\"0\" Name=\"n\" PatchColor=\"0\" Type=\"Default\" "
                     "Independant=\"false\" KeepPagesOnSeparateSignatures=\"false\" Orientation=\"Portrait\" "
                     "SpineDirection=\"AlongGrain\">",
                     "\t<PageRange Range=\"1-2\"/>", "\t<PageSize Width=\"2\" Height=\"0\"/>", "\t<Orientation/>",
                     "\t<SideRange Range=\"1\"/>", "</Part>"}));

    // A parameter list of the other kind is no typed child of these holders.
    for (const char* doc : {"<ImpositionPagesFoldSheetMapping xmlns=\"CommonProduct.xsd\" xmlns:v=\"Vexar.xsd\">"
                            "<v:ParamValueList/></ImpositionPagesFoldSheetMapping>",
                            "<ImpositionPressSheetNumbers xmlns=\"CommonProduct.xsd\" xmlns:v=\"Vexar.xsd\">"
                            "<v:ParamTupleList/></ImpositionPressSheetNumbers>"}) {
        SCOPED_TRACE(doc);
        Tree tree = Parse(doc);
        ASSERT_TRUE(tree);
        // The list of the wrong kind is held as a generic child.
        ASSERT_EQ(tree->xboGetChildCount(), 1u);
        Tree empty(tree->xboClone());
        empty->xboClear(false, true);
        EXPECT_EQ(empty->xboGetChildCount(), 0u);  // only generic children are cleared away
    }
    // Two tuple lists in one preset: the second replaces the first, so one child remains and its
    // tuple is "second".
    Tree preset = Parse("<JobPreset xmlns=\"CommonProduct.xsd\" xmlns:v=\"Vexar.xsd\" Name=\"n\" Category=\"c\">"
                        "<v:ParamTupleList><v:ParamTuple ParamName=\"first\"/></v:ParamTupleList>"
                        "<v:ParamTupleList><v:ParamTuple ParamName=\"second\"/></v:ParamTupleList></JobPreset>");
    auto* p = As<CPROD_JobPreset>(preset);
    ASSERT_TRUE(p && p->c_ParamTupleList);
    EXPECT_EQ(p->xboGetChildCount(), 1u);
    EXPECT_EQ(AtomText(p->c_ParamTupleList->c_ParamTuple[0]->m_ParamName.GetValue()), "second");
}

TEST(CPRODDocument, ListsCompareWithoutRegardToOrder) {
    // Parts and spot colours compare equal in either order.
    EXPECT_TRUE(Equal("<Product xmlns=\"CommonProduct.xsd\"><Parts><Part Name=\"a\"/><Part Name=\"b\"/></Parts>"
                      "</Product>",
                      "<Product xmlns=\"CommonProduct.xsd\"><Parts><Part Name=\"b\"/><Part Name=\"a\"/></Parts>"
                      "</Product>"));
    EXPECT_TRUE(Equal("<Colors xmlns=\"CommonProduct.xsd\"><SpotColor Name=\"a\"/><SpotColor Name=\"b\"/></Colors>",
                      "<Colors xmlns=\"CommonProduct.xsd\"><SpotColor Name=\"b\"/><SpotColor Name=\"a\"/></Colors>"));
    // An absent MustMatch is written as false (see FullProductText), so it differs from true.
    EXPECT_FALSE(Equal("<Colors xmlns=\"CommonProduct.xsd\"><SpotColor Name=\"a\"/></Colors>",
                       "<Colors xmlns=\"CommonProduct.xsd\"><SpotColor Name=\"a\" MustMatch=\"true\"/></Colors>"));
    // An empty Parts element still counts: the two products differ.
    EXPECT_FALSE(Equal("<Product xmlns=\"CommonProduct.xsd\"/>",
                       "<Product xmlns=\"CommonProduct.xsd\"><Parts/></Product>"));
}

TEST(CPRODDocument, CloneExcludingEmptiesOrDropsMembers) {
    Tree tree = Parse(FullProduct());
    ASSERT_TRUE(tree);
    // Excluding Part keeps the Parts holder, empty and still parented to the cloned product.
    Tree noPart(tree->xboCloneExcluding(QV_XMLQNameSet{CPROD_Part::staticClassID()}));
    auto* p = As<CPROD_Product>(noPart);
    ASSERT_TRUE(p && p->c_Parts);
    EXPECT_EQ(p->c_Parts->c_Part.size(), 0u);
    EXPECT_EQ(p->c_Parts->getParent(), p);
    // Excluding the holder class drops the member entirely. Excluding the tuple-list class drops
    // those lists, but value lists stay, since they are of another class.
    Tree noParts(tree->xboCloneExcluding(QV_XMLQNameSet{CPROD_Parts::staticClassID(),
                                                       vexar_ParamTupleList::staticClassID()}));
    p = As<CPROD_Product>(noParts);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->c_Parts);
    EXPECT_FALSE(p->c_GlueZoneData->c_ParamTupleList);
    EXPECT_TRUE(p->c_ImpositionPagesSideMappings->c_ImpositionPagesSideMapping[0]
                    ->c_ImpositionPressSheetNumbers->c_ParamValueList);
    // The source tree is untouched by either clone.
    EXPECT_TRUE(As<CPROD_Product>(tree)->c_Parts);
}

TEST(CPRODDocument, NameGlobalsAndConstantsBelongToTheirClass) {
    // The element "Orientation" and the attribute of that name share one qualified name.
    EXPECT_EQ(CPROD_Orientation::classID, CPROD_Product::qn_Orientation);
    // Name in Product and JobPreset compare equal by value, but each class has its own object.
    EXPECT_EQ(CPROD_Product::qn_Name, CPROD_JobPreset::qn_Name);
    EXPECT_NE(&CPROD_Product::qn_Name, &CPROD_SpotColor::qn_Name);
    // Sets of the same values are separate constants over the same atoms.
    EXPECT_EQ(CPROD_Product::en_PartType_FoldedDoubleSided, CPROD_Part::en_Type_FoldedDoubleSided);
    EXPECT_NE(&CPROD_Product::en_SpineDirection_DontCare, &CPROD_Part::en_SpineDirection_DontCare);
    // An atom's text is the enumeration's token.
    EXPECT_EQ(AtomText(CPROD_Product::en_ProductSubType_UnboundSignAndDisplay.GetValue()), "UnboundSignAndDisplay");
    EXPECT_EQ(AtomText(CPROD_CoverStyle::en_SpineContentType_Unknown.GetValue()), "Unknown");
    EXPECT_EQ(AtomText(CPROD_Part::en_Orientation_Landscape.GetValue()), "Landscape");
}
