// Task processor class documents: the class with its category and JMF
// resource lists, group ids and version information.
#include <algorithm>
#include <utility>

#include "schemas/tests/SchemaTestSupport.h"
#include "util/Exceptions.h"
#include "schemas/tasks/tpcl.h"

using namespace schematest;

namespace {

const char* const kAlwaysWritten =
    "ConcurrentTasks=\"0\" ProgressUpdateInterval=\"0\" Teaser=\"false\" TPOrder=\"0\" "
    "PublicationTypeCompatibilityFlags=\"255\" JobTypeCompatibilityFlags=\"255\"";

// Builds a root that already has IconNormal, IconGlow, TPType and TPSubType, so each test varies
// only what it passes. The attributes are appended right after TPSubType with no separator, so a
// non-empty argument must begin with a space.
std::string TaskProcClass(const std::string& attributes, const std::string& content) {
    return "<TaskProcClass xmlns=\"taskprocclass.xsd\" IconNormal=\"n\" IconGlow=\"g\" TPType=\"In\" TPSubType=\"s\"" +
           attributes + ">" + content + "</TaskProcClass>";
}

}  // namespace

// The typed tree read back from the fixture has to carry its values in typed members. The checks
// below reach through optional members, lists and child pointers, so each level is asserted
// non-null before it is dereferenced.
TEST(TpclDocument, EveryClassConvertsNormalisedThroughBothBinaryForms) {
    Tree tree = ExpectFixtureConverts("tpcl", 8);
    auto* tpc = As<tpcl_TaskProcClass>(tree);
    ASSERT_TRUE(tpc);
    // ZorvakOptions and QueueStatistics are held by pointer and are null unless the document gave
    // them. That is why they are tested for presence before GetValue.
    ASSERT_TRUE(tpc->m_ZorvakOptions && tpc->m_QueueStatistics);
    EXPECT_EQ(tpc->m_ZorvakOptions->GetValue(), 12);
    EXPECT_FALSE(tpc->m_QueueStatistics->GetValue());
    EXPECT_EQ(tpc->m_JobTypeCompatibilityFlags.GetValue(), 3);
    ASSERT_EQ(tpc->c_GroupID.size(), 2u);
    EXPECT_EQ(AtomText(tpc->c_GroupID[0]->m_TPGroupID.GetValue()), "g2");
    ASSERT_TRUE(tpc->c_PRCategoryList && tpc->c_Version && tpc->c_VEXARDescription);
    const tpcl_PRCategory* cat = tpc->c_PRCategoryList->c_PRCategory[0];
    EXPECT_EQ(cat->m_ShowLevel.GetValue(), 2);
    ASSERT_TRUE(cat->c_ParamTupleList);
    // A typed child points back to the object that owns it, not just to some ancestor.
    EXPECT_EQ(cat->c_ParamTupleList->getParent(), cat);
    ASSERT_EQ(cat->c_ResourceSharingGroup.size(), 2u);
    EXPECT_EQ(cat->c_ResourceSharingGroup[1]->m_ResourceSharingGroupName.GetValue(), "r2");
    // The wide-string ID keeps its non-ASCII character through every binary form.
    EXPECT_EQ(tpc->c_ThirdPartyVersionInfo[0]->m_ID.GetValue(), u"Engine \u00e9");
}

// Without any attributes, the ten declared names are still listed: four that stay unset and six
// that have start values. Only those six are written.
TEST(TpclDocument, AnEmptyClassListsTenNamesAndWritesTheSixAlwaysWrittenOnes) {
    Tree tree = Parse("<TaskProcClass xmlns=\"taskprocclass.xsd\"/>");
    ASSERT_TRUE(tree);
    EXPECT_EQ(AttributeNames(*tree),
              (std::vector<std::string>{"tpcl:IconNormal", "tpcl:IconGlow", "tpcl:TPType", "tpcl:TPSubType",
                                        "tpcl:ConcurrentTasks", "tpcl:ProgressUpdateInterval", "tpcl:Teaser",
                                        "tpcl:TPOrder", "tpcl:PublicationTypeCompatibilityFlags",
                                        "tpcl:JobTypeCompatibilityFlags"}));
    EXPECT_EQ(Rewrite(Text(*tree)),
              Lines({("<TaskProcClass xmlns=\"file:///taskprocclass.xsd\" " + std::string(kAlwaysWritten) + ">")
                         .c_str(),
                     "</TaskProcClass>"}));
    // The four attributes that TaskProcClass normally supplies are unset here, so validation
    // fails.
    EXPECT_FALSE(Validates(*tree));
    // A category without ShowLevel is written with the start value 5. An element with no children
    // is still written as an open and close pair, as is the empty list below. GroupID is the
    // exception and is written self-closing.
    EXPECT_EQ(Rewrite("<PRCategory xmlns=\"taskprocclass.xsd\" PRCategoryID=\"c\"/>"),
              Lines({"<PRCategory xmlns=\"file:///taskprocclass.xsd\" PRCategoryID=\"c\" ShowLevel=\"5\">",
                     "</PRCategory>"}));
    EXPECT_EQ(Rewrite("<PRCategoryList xmlns=\"taskprocclass.xsd\"/>"),
              Lines({"<PRCategoryList xmlns=\"file:///taskprocclass.xsd\">", "</PRCategoryList>"}));
    EXPECT_EQ(Rewrite("<GroupID xmlns=\"taskprocclass.xsd\" TPGroupID=\"g\"/>"),
              Lines({"<GroupID xmlns=\"file:///taskprocclass.xsd\" TPGroupID=\"g\"/>"}));
}

// FlushTPPossible and ZorvakOptions exist only once they are parsed. Giving them, even with the
// values false and 0, makes them listed, written and part of equality.
TEST(TpclDocument, OnDemandFlagsArePresentOnceGivenWhateverTheirValue) {
    Tree given = Parse(TaskProcClass(" FlushTPPossible=\"false\" ZorvakOptions=\"0\"", ""));
    Tree absent = Parse(TaskProcClass("", ""));
    ASSERT_TRUE(given && absent);
    const std::vector<std::string> names = AttributeNames(*given);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tpcl:FlushTPPossible"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tpcl:ZorvakOptions"), 1);
    // Without the two flags, only the ten names from the empty-class test remain, and the
    // attribute lookup returns null.
    EXPECT_EQ(AttributeNames(*absent).size(), 10u);
    EXPECT_EQ(absent->xboGetAttribute(tpcl_TaskProcClass::qn_FlushTPPossible), nullptr);
    const std::string text = Rewrite(Text(*given));
    // The flags are written in their declared place, between Teaser and TPOrder, and not in the
    // order they were given.
    EXPECT_NE(text.find(" Teaser=\"false\" FlushTPPossible=\"false\" ZorvakOptions=\"0\" TPOrder=\"0\""),
              std::string::npos)
        << text;
    // Equality is checked from both sides because a present attribute must not match an absent one
    // in either direction.
    EXPECT_FALSE(given->xboIsEqual(*absent));
    EXPECT_FALSE(absent->xboIsEqual(*given));
    // A malformed typed value makes the reader refuse the whole document. Boolean parsing is
    // case-sensitive, so "FALSE" fails just as "yes" does.
    EXPECT_TRUE(Refused(TaskProcClass(" RemoteDevice=\"yes\"", "")));
    EXPECT_TRUE(Refused(TaskProcClass(" Teaser=\"FALSE\"", "")));
}

TEST(TpclDocument, IconsAreURIsAndEmptyStringsAreUnset) {
    const struct {
        const char* given;
        const char* written;
    } icons[] = {
        {"", "file:///"},
        {"icons/a.png", "file:///icons/a.png"},
        {"http://example.com/a.png", "http://example.com/a.png"},
    };
    for (const auto& icon : icons) {
        SCOPED_TRACE(icon.given);
        Tree tree = Parse(std::string("<TaskProcClass xmlns=\"taskprocclass.xsd\" IconNormal=\"") + icon.given +
                          "\" IconGlow=\"g\" TPType=\"Elsewhere\" TPSubType=\"s\"/>");
        ASSERT_TRUE(tree);
        // With TPType "Elsewhere" and every icon form shown here, the element still validates.
        EXPECT_TRUE(Validates(*tree));
        EXPECT_NE(Rewrite(Text(*tree)).find(std::string(" IconNormal=\"") + icon.written + "\" IconGlow=\"file:///g\" "
                                            "TPType=\"Elsewhere\""),
                  std::string::npos);
    }
    // This root lacks IconGlow and gives HelpID as an empty string. An empty string leaves HelpID
    // unset, so it is neither listed nor written.
    Tree noGlow = Parse("<TaskProcClass xmlns=\"taskprocclass.xsd\" IconNormal=\"n\" TPType=\"In\" TPSubType=\"s\" "
                        "HelpID=\"\"/>");
    ASSERT_TRUE(noGlow);
    EXPECT_FALSE(Validates(*noGlow));
    const std::vector<std::string> names = AttributeNames(*noGlow);
    // IconGlow keeps its declared position as the second name even though it is absent. It is
    // simply not written.
    EXPECT_EQ(names[1], "tpcl:IconGlow");
    EXPECT_EQ(std::count(names.begin(), names.end(), "tpcl:HelpID"), 0);
    const std::string text = Text(*noGlow);
    EXPECT_EQ(text.find("IconGlow"), std::string::npos);
    EXPECT_EQ(text.find("HelpID"), std::string::npos);

    // An empty CheckSum is likewise unset. Only four names remain, and validation fails, which
    // matches the valid VersionInfo case at 171 that needs CheckSum.
    Tree noCheckSum = Parse("<VersionInfo xmlns=\"taskprocclass.xsd\" DisplayName=\"d\" XVersion=\"1\" YVersion=\"2\" "
                            "CheckSum=\"\"/>");
    ASSERT_TRUE(noCheckSum);
    EXPECT_EQ(AttributeNames(*noCheckSum).size(), 4u);
    EXPECT_EQ(Text(*noCheckSum).find("CheckSum"), std::string::npos);
    EXPECT_FALSE(Validates(*noCheckSum));
}

// PRCategory and ResourceSharingGroup are stored in typed members only inside a list class, here
// JMFResourceList. Placed directly under the root, they become generic children. Of the two
// VersionInfo elements, only the second is kept.
TEST(TpclDocument, CategoriesAndSharingGroupsAreTypedOnlyInTheirLists) {
    Tree tree = Parse(TaskProcClass("", "<PRCategory PRCategoryID=\"loose\"/><ResourceSharingGroup/>"
                                        "<JMFResourceList><ResourceSharingGroup ResourceSharingGroupName=\"j\"/>"
                                        "<PRCategory PRCategoryID=\"c\"><ResourceSharingGroup "
                                        "ResourceSharingGroupName=\"inner\"/></PRCategory></JMFResourceList>"
                                        "<VersionInfo DisplayName=\"first\"/><VersionInfo DisplayName=\"second\"/>"));
    auto* tpc = As<tpcl_TaskProcClass>(tree);
    ASSERT_TRUE(tpc && tpc->c_JMFResourceList && tpc->c_VersionInfo);
    EXPECT_EQ(tpc->c_VersionInfo->m_DisplayName.GetValue(), u"second");
    // The JMF list, the second version information, then the two generic children.
    ASSERT_EQ(tpc->xboGetChildCount(), 4u);
    // Child indices run over the typed members first, in declared order, and then the generic
    // children. The expected child count is 4.
    EXPECT_EQ(tpc->xboGetChild(1), tpc->c_VersionInfo.get());
    // A generic child is still built as an object of its own class. It is just not stored in a
    // member.
    EXPECT_NE(dynamic_cast<const tpcl_PRCategory*>(tpc->xboGetChild(2)), nullptr);
    EXPECT_NE(dynamic_cast<const tpcl_ResourceSharingGroup*>(tpc->xboGetChild(3)), nullptr);
    const tpcl_JMFResourceList& jmf = *tpc->c_JMFResourceList;
    ASSERT_EQ(jmf.c_PRCategory.size(), 1u);
    ASSERT_EQ(jmf.c_ResourceSharingGroup.size(), 1u);
    ASSERT_EQ(jmf.c_PRCategory[0]->c_ResourceSharingGroup.size(), 1u);
    // The replaced VersionInfo is discarded entirely; it does not survive as a generic child.
    EXPECT_EQ(Text(*tree).find("first"), std::string::npos);
    EXPECT_TRUE(Equal(Text(*tree), TaskProcClass("", "<VersionInfo DisplayName=\"second\"/><JMFResourceList>"
                                                     "<PRCategory PRCategoryID=\"c\"><ResourceSharingGroup "
                                                     "ResourceSharingGroupName=\"inner\"/></PRCategory>"
                                                     "<ResourceSharingGroup ResourceSharingGroupName=\"j\"/>"
                                                     "</JMFResourceList><PRCategory PRCategoryID=\"loose\"/>"
                                                     "<ResourceSharingGroup/>")));
}

// The two list classes are given identical content, yet they never compare equal, so equality
// checks the class as well as the children. A clone keeps the dynamic class.
TEST(TpclDocument, TheTwoListClassesNeverCompareEqualAndCloneIntoTheirOwnClass) {
    const std::string content = "<PRCategory PRCategoryID=\"c\"/><ResourceSharingGroup ResourceSharingGroupName=\"r\"/>";
    Tree categories = Parse("<PRCategoryList xmlns=\"taskprocclass.xsd\">" + content + "</PRCategoryList>");
    Tree resources = Parse("<JMFResourceList xmlns=\"taskprocclass.xsd\">" + content + "</JMFResourceList>");
    ASSERT_TRUE(categories && resources);
    EXPECT_FALSE(categories->xboIsEqual(*resources));
    EXPECT_FALSE(resources->xboIsEqual(*categories));
    Tree copy(resources->xboClone());
    EXPECT_NE(dynamic_cast<tpcl_JMFResourceList*>(copy.get()), nullptr);
    EXPECT_TRUE(copy->xboIsEqual(*resources));
}

// GroupID lists compare without regard to order but with regard to length. For example, [a, b]
// equals [b, a], while [a, b] does not equal [a, b, a] or [a, a].
TEST(TpclDocument, GroupIdListsCompareWithoutRegardToOrder) {
    const std::string a = "<GroupID TPGroupID=\"a\"/>", b = "<GroupID TPGroupID=\"b\"/>";
    EXPECT_TRUE(Equal(TaskProcClass("", a + b), TaskProcClass("", b + a)));
    EXPECT_FALSE(Equal(TaskProcClass("", a + b), TaskProcClass("", a + b + a)));
    EXPECT_FALSE(Equal(TaskProcClass("", a + b), TaskProcClass("", a + a)));
}

// Each failing case lacks one attribute that the valid cases supply: TPGroupID, Version, YVersion,
// the inner ResourceSharingGroupName or PRCategoryID.
TEST(TpclDocument, ValidationChecksOwnAttributesThenTypedChildrenInOrder) {
    const struct {
        std::string content;
        bool valid;
    } cases[] = {
        {"<GroupID TPGroupID=\"g\"/><ThirdPartyVersionInfo ID=\"i\" Version=\"v\" CheckSum=\"c\"/>", true},
        {"<GroupID/>", false},
        {"<ThirdPartyVersionInfo ID=\"i\" CheckSum=\"c\"/>", false},
        {"<VersionInfo DisplayName=\"d\" XVersion=\"1\" YVersion=\"2\" CheckSum=\"c\"/>", true},
        {"<VersionInfo DisplayName=\"d\" XVersion=\"1\" CheckSum=\"c\"/>", false},
        {"<PRCategoryList><PRCategory PRCategoryID=\"c\"><ResourceSharingGroup/></PRCategory></PRCategoryList>",
         false},
        {"<JMFResourceList><PRCategory/></JMFResourceList>", false},
        {"<PRCategory/><ResourceSharingGroup/>", true},  // generic children are not visited
    };
    // ASSERT_NO_FATAL_FAILURE stops the loop at the first case whose validity differs from the
    // expectation.
    for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(TaskProcClass("", c.content), c.valid));
}

TEST(TpclDocument, AnAttributeGivenTwiceInTheBinaryFormKeepsTheSecondValue) {
    // XML text cannot repeat an attribute: rename undeclared twins of equal
    // length in the plain binary form. The second record under one written
    // name sets the attribute again, read as the kind of value it holds.
    Tree tree = Parse(TaskProcClass(" HelpID=\"a\" ZorvakOptions=\"1\" HelpIX=\"b\" ZorvakOptionX=\"2\"", ""));
    ASSERT_TRUE(tree);
    // The plain binary form is used here (false). The rename below is a byte replacement, which
    // only works because the lengths match.
    const std::string bin = Binary(*tree, false);
    const struct {
        std::string from, to;
        std::vector<std::string> written, gone;
    } renames[] = {
        // A typed string member twice.
        {"HelpIX", "HelpID", {" HelpID=\"b\""}, {" HelpID=\"a\"", "HelpIX"}},
        // A typed number member made on first set, then given a string.
        {"ZorvakOptionX", "ZorvakOptions", {" ZorvakOptions=\"2\""}, {" ZorvakOptions=\"1\"", "ZorvakOptionX"}},
        // Another extra attribute: nothing repeats.
        {"HelpIX", "HelpIY", {" HelpID=\"a\"", " HelpIY=\"b\""}, {"HelpIX"}},
    };
    for (const auto& r : renames) {
        SCOPED_TRACE(r.to);
        std::string renamed = bin;
        // Only the first occurrence is replaced, so each source name has to appear in the binary
        // exactly once.
        const std::size_t at = renamed.find(r.from);
        ASSERT_NE(at, std::string::npos);
        renamed.replace(at, r.from.size(), r.to);
        Tree back = Parse(renamed);
        ASSERT_TRUE(back);
        const std::string text = Text(*back);
        // After the rename, the written text must contain the surviving value and must lack the
        // overwritten value and the old name.
        for (const std::string& w : r.written) EXPECT_NE(text.find(w), std::string::npos) << text;
        for (const std::string& g : r.gone) EXPECT_EQ(text.find(g), std::string::npos) << text;
    }
}

// The test gives the tree an extra attribute whose name is the same qualified name as the typed
// HelpID.
TEST(TpclDocument, WritersRefuseAnExtraAttributeNamedLikeATypedOne) {
    // No reader builds such a tree; a program could. Writing both would give
    // a document that no reader takes, writing one would lose the other.
    Tree tree = Parse(TaskProcClass(" HelpID=\"a\"", ""));
    auto* tpc = As<tpcl_TaskProcClass>(tree);
    ASSERT_TRUE(tpc);
    std::vector<QV_XMLQName> names;
    tpc->xboGetAttributeNames(names);
    // The typed HelpID's qualified name is taken from the object's own name list. This way the
    // extra attribute matches it exactly, including the namespace.
    const auto helpID = std::find_if(names.begin(), names.end(),
                                     [](const QV_XMLQName& n) { return AtomText(n.getLocalName()) == "HelpID"; });
    ASSERT_NE(helpID, names.end());
    tpc->setExtraAttribute(*helpID, XMLPD_WString(u"b"));
    // All three writers must throw rather than write either attribute.
    for (int flags : {0, 1, 3}) {   // text, plain binary, compressed binary
        SCOPED_TRACE(flags);
        EXPECT_THROW(XMLWriteToString(*tpc, flags), QVS::Exception);
    }
}
