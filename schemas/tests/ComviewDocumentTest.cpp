// Component view documents: identifier, version, parameter description and
// resource sharing groups.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/comview.h"

using namespace schematest;

TEST(ComviewDocument, ConvertsNormalisedThroughAllForms) {
    // The input uses a cv prefix, gives one group name with that prefix and one without, and mixes
    // the child order. The normal form drops the prefix and puts Version first, then
    // VEXARDescription, then the groups in read order, then VEXARDataDescription last. There an
    // absent Locked is written as true, and in the Version an absent Major is written as 0.
    const std::string text = Rewrite(
        "<cv:ComponentView xmlns:cv=\"ComponentView.xsd\" xmlns:vexar=\"Vexar.xsd\" xmlns:ver=\"Version.xsd\""
        " ComponentID=\"folder\">"
        "<cv:ResourceSharingGroup ResourceSharingGroupName=\"inks\"/>"
        "<vexar:VEXARDataDescription/>"
        "<cv:ResourceSharingGroup cv:ResourceSharingGroupName=\"screens\"/>"
        "<vexar:VEXARDescription/>"
        "<ver:Version Minor=\"3\"/>"
        "</cv:ComponentView>");
    EXPECT_EQ(text, Lines({"<ComponentView xmlns=\"file:///ComponentView.xsd\" xmlns:ver=\"file:///Version.xsd\" "
                           "xmlns:vexar=\"file:///Vexar.xsd\" ComponentID=\"folder\">",
                           "\t<Version xmlns=\"file:///Version.xsd\" Major=\"0\" Minor=\"3\" Build=\"0\" Patch=\"0\"/>",
                           "\t<VEXARDescription xmlns=\"file:///Vexar.xsd\">",
                           "\t</VEXARDescription>",
                           "\t<ResourceSharingGroup ResourceSharingGroupName=\"inks\"/>",
                           "\t<ResourceSharingGroup ResourceSharingGroupName=\"screens\"/>",
                           "\t<VEXARDataDescription xmlns=\"file:///Vexar.xsd\" Locked=\"true\">",
                           "\t</VEXARDataDescription>",
                           "</ComponentView>"}));

    Tree tree = Parse(text);
    auto* view = As<comview_ComponentView>(tree);
    ASSERT_TRUE(view);
    EXPECT_EQ(AtomText(view->m_ComponentID.GetValue()), "folder");
    ASSERT_TRUE(view->c_Version && view->c_VEXARDescription);
    ASSERT_EQ(view->c_ResourceSharingGroup.size(), 2u);
    EXPECT_EQ(view->c_ResourceSharingGroup[1]->m_ResourceSharingGroupName.GetValue(), "screens");
    // Child indices follow the written order: 0 is Version, 1 VEXARDescription, 2 and 3 the
    // groups, 4 VEXARDataDescription.
    ASSERT_EQ(view->xboGetChildCount(), 5u);
    EXPECT_EQ(view->xboGetChild(0), view->c_Version.get());
    EXPECT_EQ(view->xboGetChild(1), view->c_VEXARDescription.get());
    EXPECT_EQ(view->xboGetChild(4)->xboGetClassID(), vexar_VEXARDataDescription::staticClassID());
    EXPECT_TRUE(Validates(*view));
    ExpectSameClone(*view, text);
    // Excluding the group class from the clone leaves the other three children, 5 minus the 2
    // groups.
    const QV_XMLQNameSet groups{comview_ResourceSharingGroup::staticClassID()};
    Tree noGroups(view->xboCloneExcluding(groups));
    EXPECT_EQ(noGroups->xboGetChildCount(), 3u);
}

TEST(ComviewDocument, EmptyElementsAndValidation) {
    // An empty view is written with an end tag even though it has no children.
    EXPECT_EQ(Rewrite("<ComponentView xmlns=\"ComponentView.xsd\"/>"),
              Lines({"<ComponentView xmlns=\"file:///ComponentView.xsd\">", "</ComponentView>"}));
    // An empty group is written self-closed, yet its attribute list still names the unset group
    // name.
    Tree group = Parse("<ResourceSharingGroup xmlns=\"ComponentView.xsd\"/>");
    ASSERT_TRUE(group);
    EXPECT_EQ(Text(*group), Lines({"<ResourceSharingGroup xmlns=\"file:///ComponentView.xsd\"/>"}));
    EXPECT_EQ(AttributeNames(*group), (std::vector<std::string>{"comview:ResourceSharingGroupName"}));

    // Each case pairs a document with its expected verdict. A view needs ComponentID and a direct
    // group child needs its name, but a nameless group under the unknown element X does not fail
    // the check.
    struct Case {
        const char* doc;
        bool valid;
    } cases[] = {
        {"<ComponentView xmlns=\"ComponentView.xsd\" ComponentID=\"c\"/>", true},
        {"<ComponentView xmlns=\"ComponentView.xsd\"/>", false},
        {"<ComponentView xmlns=\"ComponentView.xsd\" ComponentID=\"c\"><ResourceSharingGroup/></ComponentView>",
         false},
        {"<ComponentView xmlns=\"ComponentView.xsd\" ComponentID=\"c\"><X><ResourceSharingGroup/></X>"
         "</ComponentView>",
         true},
    };
    // ASSERT_NO_FATAL_FAILURE ends the test at the first case whose check fails fatally, so later
    // cases are then not run.
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
}

TEST(ComviewDocument, ItsSharingGroupIsNotTheResourcePackageOne) {
    // The group here is in the ResourcePackage namespace, so it is not taken into the view's group
    // list and is counted as one other child.
    Tree tree = Parse("<ComponentView xmlns=\"ComponentView.xsd\" ComponentID=\"c\">"
                      "<rp:ResourceSharingGroup xmlns:rp=\"ResourcePackage.xsd\" Name=\"g\"/></ComponentView>");
    auto* view = As<comview_ComponentView>(tree);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->c_ResourceSharingGroup.empty());
    EXPECT_EQ(view->xboGetChildCount(), 1u);
}
