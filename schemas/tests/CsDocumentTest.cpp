// Colour splitter documents: two twin curve classes in two lists, ink limits
// and curve properties.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/cs.h"

using namespace schematest;

namespace {

// Shared attributes for every test curve. The %s takes the curve name, and the formatted text must
// fit the 256-byte buffer in Curve or snprintf cuts it short.
const char* const kCurveAttributes =
    "Side=\"Front\" TransferColorSplitterCurve=\"0 1\" Measured=\"0 0.5\" Stimuli=\"0 100\" Name=\"%s\" "
    "ColorSrc=\"K\"";

// Builds a curve element with the shared attributes: self-closed when content is empty, otherwise
// with the content between an open and a close tag.
std::string Curve(const char* element, const char* name, const char* content = "") {
    char attrs[256];
    snprintf(attrs, sizeof attrs, kCurveAttributes, name);
    return "<" + std::string(element) + " " + attrs + (*content ? ">" + std::string(content) + "</" + element + ">"
                                                                : std::string("/>"));
}

// Wraps the given children in a ColorSplitter root in the cs namespace.
std::string Splitter(const std::string& children) {
    return "<ColorSplitter xmlns=\"cs\">" + children + "</ColorSplitter>";
}

}  // namespace

TEST(CsDocument, CurvesAreGroupedByKindThenInkLimitsThenGenericChildren) {
    // The input interleaves the curve kinds and puts an unknown Other and the InkLimits among
    // them. The normal form lists the one ColorSplitterCurve, then both DropSplitterCurves in read
    // order, then InkLimits, then Other. Each curve's six attributes come out in a fixed order
    // unlike the input's.
    const std::string text = Rewrite(
        "<cs:ColorSplitter xmlns:cs=\"cs\" cs:Cdata=\"note\">" + Curve("cs:DropSplitterCurve", "d1") + "<cs:Other/>" +
        Curve("cs:ColorSplitterCurve", "c1",
              "<cs:ColorSplitterCurveProperties cs:SmoothCurve=\"true\" MaxDotPercentage=\"97.123456\"/>") +
        Curve("cs:DropSplitterCurve", "d2") + "<cs:InkLimits TotalInkLimit=\"300%\"/></cs:ColorSplitter>");
    // Unset curve properties get start values, and MaxDotPercentage 97.123456 comes back as
    // 97.1235, rounded to six significant digits.
    EXPECT_EQ(text,
              Lines({"<ColorSplitter xmlns=\"file:///cs\" Cdata=\"note\">",
                     "\t<ColorSplitterCurve ColorSrc=\"K\" Name=\"c1\" Stimuli=\"0 100\" Measured=\"0 0.5\" "
                     "TransferColorSplitterCurve=\"0 1\" Side=\"Front\">",
                     "\t\t<ColorSplitterCurveProperties UseMeasuredPoints=\"false\" SmoothCurve=\"true\" "
                     "IgnoreDiscrepancies=\"false\" MinDotPercentage=\"0\" ClipToZeroBelow=\"0\" "
                     "MaxDotPercentage=\"97.1235\" AlwaysKeep100=\"false\"/>",
                     "\t</ColorSplitterCurve>",
                     "\t<DropSplitterCurve ColorSrc=\"K\" Name=\"d1\" Stimuli=\"0 100\" Measured=\"0 0.5\" "
                     "TransferColorSplitterCurve=\"0 1\" Side=\"Front\">",
                     "\t</DropSplitterCurve>",
                     "\t<DropSplitterCurve ColorSrc=\"K\" Name=\"d2\" Stimuli=\"0 100\" Measured=\"0 0.5\" "
                     "TransferColorSplitterCurve=\"0 1\" Side=\"Front\">",
                     "\t</DropSplitterCurve>",
                     "\t<InkLimits TotalInkLimit=\"300%\"/>",
                     "\t<Other/>",
                     "</ColorSplitter>"}));

    Tree tree = Parse(text);
    auto* root = As<cs_ColorSplitter>(tree);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->c_ColorSplitterCurve.size(), 1u);
    ASSERT_EQ(root->c_DropSplitterCurve.size(), 2u);
    EXPECT_EQ(root->c_DropSplitterCurve[1]->m_Name.GetValue(), u"d2");
    ASSERT_TRUE(root->c_ColorSplitterCurve[0]->c_ColorSplitterCurveProperties);
    EXPECT_TRUE(root->c_ColorSplitterCurve[0]->c_ColorSplitterCurveProperties->m_SmoothCurve.GetValue());
    EXPECT_EQ(root->c_InkLimits->m_TotalInkLimit.GetValue(), u"300%");
    // Five children in written order: c1, d1, d2, InkLimits, Other; so index 1 is d1 and index 3
    // the ink limits.
    ASSERT_EQ(root->xboGetChildCount(), 5u);
    EXPECT_EQ(root->xboGetChild(1), root->c_DropSplitterCurve[0]);
    EXPECT_EQ(root->xboGetChild(3), root->c_InkLimits.get());
    EXPECT_TRUE(Validates(*root));
    ExpectSameClone(*root, text);
}

TEST(CsDocument, EmptyElementsAndStartValues) {
    // Empty holders of children (the splitter and a drop curve) keep an end tag, InkLimits is
    // self-closed, and empty curve properties are written with all their start values.
    EXPECT_EQ(Rewrite("<ColorSplitter xmlns=\"cs\"/>"),
              Lines({"<ColorSplitter xmlns=\"file:///cs\">", "</ColorSplitter>"}));
    EXPECT_EQ(Rewrite("<InkLimits xmlns=\"cs\"/>"), Lines({"<InkLimits xmlns=\"file:///cs\"/>"}));
    EXPECT_EQ(Rewrite("<DropSplitterCurve xmlns=\"cs\"/>"),
              Lines({"<DropSplitterCurve xmlns=\"file:///cs\">", "</DropSplitterCurve>"}));
    EXPECT_EQ(Rewrite("<ColorSplitterCurveProperties xmlns=\"cs\"/>"),
              Lines({"<ColorSplitterCurveProperties xmlns=\"file:///cs\" UseMeasuredPoints=\"false\" "
                     "SmoothCurve=\"false\" IgnoreDiscrepancies=\"false\" MinDotPercentage=\"0\" "
                     "ClipToZeroBelow=\"0\" MaxDotPercentage=\"0\" AlwaysKeep100=\"false\"/>"}));
}

TEST(CsDocument, ALaterInkLimitsReplacesTheEarlier) {
    // Only one InkLimits is kept: with values 1 then 2, the child count is 1 and the written limit
    // is 2.
    Tree tree = Parse(Splitter("<InkLimits TotalInkLimit=\"1\"/><InkLimits TotalInkLimit=\"2\"/>"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->xboGetChildCount(), 1u);
    EXPECT_EQ(Text(*tree), Lines({"<ColorSplitter xmlns=\"file:///cs\">", "\t<InkLimits TotalInkLimit=\"2\"/>",
                                  "</ColorSplitter>"}));
}

TEST(CsDocument, RequiredCurveAttributesAreNamedWrittenWhenSetAndValidatedInOrder) {
    // A curve with all six required attributes names them in this order and validates.
    Tree splitter = Parse(Splitter(Curve("ColorSplitterCurve", "n")));
    ASSERT_TRUE(splitter);
    const QV_XMLBasedObject* full = splitter->xboGetChild(0);
    const std::vector<std::string> six = {"cs:ColorSrc", "cs:Name", "cs:Stimuli", "cs:Measured",
                                          "cs:TransferColorSplitterCurve", "cs:Side"};
    EXPECT_EQ(AttributeNames(*full), six);
    EXPECT_TRUE(Validates(*full));

    // Each required attribute left out in turn: still named, not written, refused.
    const char* attrs[][2] = {{"ColorSrc", "K"}, {"Name", "n"},
                              {"Stimuli", "0"},  {"Measured", "0"},
                              {"TransferColorSplitterCurve", "1"}, {"Side", "Back"}};
    // Builds six drop curves, each lacking the attribute at index skip. The list of names stays
    // all six, the missing one never appears in the text, and validation refuses the curve.
    for (size_t skip = 0; skip < 6; ++skip) {
        std::string doc = "<DropSplitterCurve xmlns=\"cs\"";
        for (size_t i = 0; i < 6; ++i)
            if (i != skip) doc += std::string(" ") + attrs[i][0] + "=\"" + attrs[i][1] + "\"";
        doc += "/>";
        SCOPED_TRACE(doc);
        Tree tree = Parse(doc);
        ASSERT_TRUE(tree);
        EXPECT_EQ(AttributeNames(*tree), six);
        EXPECT_EQ(Text(*tree).find(std::string(attrs[skip][0]) + "="), std::string::npos);
        EXPECT_FALSE(Validates(*tree));
    }
    // Curve properties check nothing; ink limits need their limit.
    Tree props = Parse(Splitter(Curve("ColorSplitterCurve", "c", "<ColorSplitterCurveProperties/>")));
    ASSERT_TRUE(props);
    EXPECT_TRUE(Validates(*props));
    EXPECT_FALSE(Validates(*Parse(Splitter("<InkLimits/>"))));
}

TEST(CsDocument, SideKeepsAnyToken) {
    EXPECT_EQ(AtomText(cs_ColorSplitterCurve::en_Side_Back.GetValue()), "Back");
    EXPECT_EQ(AtomText(cs_DropSplitterCurve::en_Side_Unknown.GetValue()), "Unknown");
    // A Side token outside the named constants is kept and written back as read.
    const std::string odd = Rewrite("<DropSplitterCurve xmlns=\"cs\" Side=\"Sideways\"/>");
    EXPECT_NE(odd.find("Side=\"Sideways\""), std::string::npos);
}

TEST(CsDocument, CurveKindsNeverCompareEqualButCurveOrderDoesNotMatter) {
    const std::string colour = Curve("ColorSplitterCurve", "a", "<ColorSplitterCurveProperties/>");
    const std::string drop = Curve("DropSplitterCurve", "a", "<ColorSplitterCurveProperties/>");
    // Two splitters whose single curves share attributes and properties but differ in class.
    Tree cs = Parse(Splitter(colour)), ds = Parse(Splitter(drop));
    ASSERT_TRUE(cs && ds);
    const QV_XMLBasedObject* c = cs->xboGetChild(0);
    const QV_XMLBasedObject* d = ds->xboGetChild(0);
    ASSERT_TRUE(dynamic_cast<const cs_ColorSplitterCurve*>(c) && dynamic_cast<const cs_DropSplitterCurve*>(d));
    // Same attributes but a different class never compare equal in either direction, and the
    // difference carries up to the splitters.
    EXPECT_FALSE(c->xboIsEqual(*d) || d->xboIsEqual(*c));
    EXPECT_FALSE(cs->xboIsEqual(*ds));
    // Cloning keeps the dynamic class of the curve.
    EXPECT_TRUE(dynamic_cast<cs_DropSplitterCurve*>(Tree(d->xboClone()).get()) != nullptr);

    const std::string a = Curve("ColorSplitterCurve", "a"), b = Curve("ColorSplitterCurve", "b");
    // Curve list order is ignored when comparing, but a list with a curve fewer is unequal.
    EXPECT_TRUE(Equal(Splitter(a + b), Splitter(b + a)));
    EXPECT_FALSE(Equal(Splitter(a + b), Splitter(a)));
}
