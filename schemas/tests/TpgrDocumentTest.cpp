// Task processor group documents: operation flow, overrides with their
// connectors, thread ids, actions, required parameters and restrictions.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/tasks/tpgr.h"

using namespace schematest;

namespace {

// These are the eight attributes a TPGroup needs. The last two cases at 357 show that dropping
// TPSubType or GroupIconGlow fails validation.
const char* const kRequired =
    "GroupID=\"g\" GroupName=\"n\" GroupIcon=\"i\" GroupIconGlow=\"j\" TPType=\"In\" GroupType=\"User\" "
    "GroupConstitution=\"Homogeneous\" TPSubType=\"s\"";

// Extra attributes are appended right after TPSubType with no separator, so a non-empty argument
// must begin with a space.
std::string Group(const std::string& attributes, const std::string& content) {
    return std::string("<TPGroup xmlns=\"tpgroup.xsd\" ") + kRequired + attributes + ">" + content + "</TPGroup>";
}

}  // namespace

// The fixture's group carries ZorvakOptions, thread ids and an override whose ConnectorList holds
// typed connectors from the operation schema. Each of these is checked after conversion.
TEST(TpgrDocument, EveryClassConvertsNormalisedThroughBothBinaryForms) {
    Tree tree = ExpectFixtureConverts("tpgr", 14);
    auto* group = As<tpgr_TPGroup>(tree);
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->m_ZorvakOptions);
    EXPECT_EQ(group->m_ZorvakOptions->GetValue(), 12);
    EXPECT_EQ(group->m_TPGroupType.GetValue(), "Printer");
    ASSERT_EQ(group->c_ThreadID.size(), 2u);
    EXPECT_EQ(group->c_ThreadID[0]->m_ThreadID.GetValue(), "t-2");
    ASSERT_TRUE(group->c_OperationOverrideList);
    const tpgr_OperationOverride* override = group->c_OperationOverrideList->c_OperationOverride[0];
    ASSERT_TRUE(override->c_ConnectorList && override->c_VEXARDescription);
    ASSERT_EQ(override->c_ConnectorList->c_Connector.size(), 2u);
    const qvop_Connector* connector = override->c_ConnectorList->c_Connector[1];
    EXPECT_EQ(AtomText(connector->m_ConnectorData.GetValue()), "Raster");
    // A connector's parent is the ConnectorList that holds it, not the override above that list.
    EXPECT_EQ(connector->getParent(), override->c_ConnectorList.get());
    ASSERT_TRUE(group->c_Version && group->c_ConnectionRestrictions);
    EXPECT_EQ(group->c_Version->m_Patch.GetValue(), 4);
}

TEST(TpgrDocument, AGroupWithOnlyItsRequiredAttributesGainsTheAlwaysWrittenOnesLast) {
    EXPECT_EQ(Rewrite("<TPGroup xmlns=\"tpgroup.xsd\" TPSubType=\"s\" GroupConstitution=\"Homogeneous\" "
                      "GroupType=\"User\" TPType=\"In\" GroupIconGlow=\"j\" GroupIcon=\"i\" GroupName=\"n\" "
                      "GroupID=\"g\"/>"),
              Lines({"<TPGroup xmlns=\"file:///tpgroup.xsd\" GroupID=\"g\" GroupName=\"n\" GroupIcon=\"file:///i\" "
                     "GroupIconGlow=\"file:///j\" TPType=\"In\" GroupType=\"User\" GroupConstitution=\"Homogeneous\" "
                     "TPSubType=\"s\" TPOrder=\"0\" JobTypeCompatibilityFlags=\"255\" "
                     "PublicationTypeCompatibilityFlags=\"255\">",
                     "</TPGroup>"}));
    EXPECT_EQ(Rewrite("<ActionNotAllowed xmlns=\"tpgroup.xsd\"/>"),
              Lines({"<ActionNotAllowed xmlns=\"file:///tpgroup.xsd\"/>"}));
    // An edge with only its two ids gains four coordinates, each written as 0.
    EXPECT_EQ(Rewrite("<OperationFlowEdge xmlns=\"tpgroup.xsd\" RightOperationID=\"b\" LeftOperationID=\"a\"/>"),
              Lines({"<OperationFlowEdge xmlns=\"file:///tpgroup.xsd\" LeftOperationID=\"a\" RightOperationID=\"b\" "
                     "LeftX=\"0\" LeftY=\"0\" RightX=\"0\" RightY=\"0\"/>"}));
}

// ZorvakOptions is listed and written only when it is given. It then sits at index 9, between
// GroupSignature and TPGroupType, and brings the name count from 13 to 14.
TEST(TpgrDocument, ZorvakOptionsStandsBetweenSignatureAndGroupTypeOnlyWhenGiven) {
    Tree with = Parse(Group(" TPGroupType=\"t\" ZorvakOptions=\"12\" GroupSignature=\"sig\"", ""));
    Tree without = Parse(Group(" TPGroupType=\"t\" GroupSignature=\"sig\"", ""));
    ASSERT_TRUE(with && without);
    EXPECT_NE(Rewrite(Text(*with)).find(" GroupSignature=\"sig\" ZorvakOptions=\"12\" TPGroupType=\"t\" TPOrder"),
              std::string::npos);
    EXPECT_EQ(Text(*without).find("ZorvakOptions"), std::string::npos);
    EXPECT_EQ(without->xboGetAttribute(tpgr_TPGroup::qn_ZorvakOptions), nullptr);
    const std::vector<std::string> names = AttributeNames(*with);
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names[9], "tpgr:ZorvakOptions");
    EXPECT_EQ(AttributeNames(*without).size(), 13u);
    // Presence alone makes the two groups unequal, so the comparison is made from both sides.
    EXPECT_FALSE(with->xboIsEqual(*without));
    EXPECT_FALSE(without->xboIsEqual(*with));
}

// Typed OperationMember children come first, then typed edges, each group in document order. The
// unknown Other element stays a generic child and is written last. The count of 5 therefore covers
// four typed children and one generic.
TEST(TpgrDocument, FlowMembersComeBeforeEdgesWhateverTheDocumentOrder) {
    Tree tree = Parse("<OperationFlow xmlns=\"tpgroup.xsd\"><OperationFlowEdge LeftOperationID=\"a\"/><Other/>"
                      "<OperationMember OperationID=\"m1\"/><OperationFlowEdge LeftOperationID=\"b\"/>"
                      "<OperationMember OperationID=\"m2\"/></OperationFlow>");
    ASSERT_TRUE(tree);
    const char* const order[] = {"m1", "m2", "a", "b"};
    ASSERT_EQ(tree->xboGetChildCount(), 5u);
    for (unsigned i = 0; i < 4; ++i) {
        const QV_XMLBasedObject* child = tree->xboGetChild(i);
        // Members and edges carry their ids under different attribute names, so the lookup
        // switches at index 2.
        const XMLPD_Base* id = child->xboGetAttribute(i < 2 ? tpgr_OperationMember::qn_OperationID
                                                            : tpgr_OperationFlowEdge::qn_LeftOperationID);
        ASSERT_NE(id, nullptr);
        // Both id attributes are NMTOKEN values, so one cast serves both.
        EXPECT_EQ(AtomText(static_cast<const XMLPD_NMTOKEN*>(id)->GetValue()), order[i]);
    }
    EXPECT_EQ(Rewrite(Text(*tree)),
              Lines({"<OperationFlow xmlns=\"file:///tpgroup.xsd\">",
                     "\t<OperationMember OperationID=\"m1\" XPos=\"0\" YPos=\"0\"/>",
                     "\t<OperationMember OperationID=\"m2\" XPos=\"0\" YPos=\"0\"/>",
                     "\t<OperationFlowEdge LeftOperationID=\"a\" LeftX=\"0\" LeftY=\"0\" RightX=\"0\" RightY=\"0\"/>",
                     "\t<OperationFlowEdge LeftOperationID=\"b\" LeftX=\"0\" LeftY=\"0\" RightX=\"0\" RightY=\"0\"/>",
                     "\t<Other/>",
                     "</OperationFlow>"}));
}

TEST(TpgrDocument, ThreadIdsKeepTheirOrderAndTheirOwnAttribute) {
    // The second ThreadID gives its attribute with the schema's prefix. It still fills the
    // declared m_ThreadID, with no extra attribute table.
    Tree tree = Parse(Group("", "<ThreadID ThreadID=\"t3\"/><ThreadID tpgr:ThreadID=\"t1\" xmlns:tpgr=\"tpgroup.xsd\"/>"
                                "<ThreadID ThreadID=\"t2\"/>"));
    auto* group = As<tpgr_TPGroup>(tree);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->c_ThreadID.size(), 3u);
    const char* const order[] = {"t3", "t1", "t2"};
    for (unsigned i = 0; i < 3; ++i) {
        // Thread ids keep document order, both in c_ThreadID and as the first three children.
        EXPECT_EQ(group->xboGetChild(i), group->c_ThreadID[i]);
        EXPECT_EQ(group->c_ThreadID[i]->m_ThreadID.GetValue(), order[i]);
        EXPECT_FALSE(group->c_ThreadID[i]->hasExtraAttributeTable());
    }
    // Equality ignores the order t3, t1, t2 but still counts the elements, so a list of two does
    // not match.
    EXPECT_TRUE(Equal(Text(*tree), Group("", "<ThreadID ThreadID=\"t1\"/><ThreadID ThreadID=\"t2\"/>"
                                             "<ThreadID ThreadID=\"t3\"/>")));
    EXPECT_FALSE(Equal(Text(*tree), Group("", "<ThreadID ThreadID=\"t1\"/><ThreadID ThreadID=\"t2\"/>")));
    // Below anything but the group a thread id is a generic child.
    Tree flow = Parse(Group("", "<OperationFlow><ThreadID ThreadID=\"x\"/></OperationFlow>"));
    auto* g = As<tpgr_TPGroup>(flow);
    ASSERT_TRUE(g && g->c_OperationFlow);
    EXPECT_TRUE(g->c_ThreadID.empty());
    EXPECT_EQ(g->c_OperationFlow->xboGetChildCount(), 1u);
}

// Each failing case lacks one required attribute somewhere in the typed subtree, such as an edge's
// RightOperationID, a connector's attribute or the group's TPSubType.
TEST(TpgrDocument, ValidationChecksOwnAttributesBeforeTheTypedChildren) {
    const struct {
        std::string doc;
        bool valid;
    } cases[] = {
        {Group(" ZorvakOptions=\"1\"", "<ConnectionRestrictions><AllowedConnection ConnectionType=\"In\"/>"
                                       "</ConnectionRestrictions>"),
         true},
        {Group("", "<OperationFlow><OperationFlowEdge LeftOperationID=\"a\" RightOperationID=\"b\"/>"
                   "</OperationFlow>"),
         true},
        {Group("", "<OperationFlow><OperationMember/></OperationFlow>"), false},
        {Group("", "<OperationFlow><OperationFlowEdge LeftOperationID=\"a\"/></OperationFlow>"), false},
        {Group("", "<ConnectionRestrictions><AllowedConnection TPGroupType=\"t\"/></ConnectionRestrictions>"), false},
        {Group("", "<ActionNotAllowedList><ActionNotAllowed/></ActionNotAllowedList>"), false},
        {Group("", "<RequiredOperationParams><RequiredOperationParam/></RequiredOperationParams>"), false},
        {Group("", "<ThreadID/>"), false},
        {Group("", "<OperationOverrideList><OperationOverride OperationID=\"o\"><ConnectorList>"
                   "<Connector xmlns=\"operation.xsd\" ConnectorData=\"PDF\"/></ConnectorList></OperationOverride>"
                   "</OperationOverrideList>"),
         false},
        {"<TPGroup xmlns=\"tpgroup.xsd\" GroupID=\"g\" GroupName=\"n\" GroupIcon=\"i\" GroupIconGlow=\"j\" "
         "TPType=\"In\" GroupType=\"User\" GroupConstitution=\"Homogeneous\"/>",
         false},  // no subtype
        {"<TPGroup xmlns=\"tpgroup.xsd\" GroupID=\"g\" GroupName=\"n\" GroupIcon=\"i\" TPType=\"In\" "
         "GroupType=\"User\" GroupConstitution=\"Homogeneous\" TPSubType=\"s\"/>",
         false},  // no glow icon
    };
    // The loop stops at the first case whose validity differs from the expectation.
    for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
}

TEST(TpgrDocument, OnlyAConnectorListTakesConnectors) {
    // A ConnectorList directly under the group is generic but built as its own class, so its
    // op:Connector is typed and op:In stays generic. A Connector placed straight into
    // OperationOverride is only a generic child of the override.
    Tree tree = Parse(Group("", "<ConnectorList xmlns:op=\"operation.xsd\"><op:Connector ConnectorData=\"PDF\"/>"
                                "<op:In/></ConnectorList><OperationOverrideList><OperationOverride>"
                                "<Connector xmlns=\"operation.xsd\"/></OperationOverride></OperationOverrideList>"));
    auto* group = As<tpgr_TPGroup>(tree);
    ASSERT_TRUE(group && group->c_OperationOverrideList);
    ASSERT_EQ(group->xboGetChildCount(), 2u);
    auto* list = dynamic_cast<const tpgr_ConnectorList*>(group->xboGetChild(1));
    ASSERT_NE(list, nullptr);  // generic below the group, yet of its class
    EXPECT_EQ(list->c_Connector.size(), 1u);
    EXPECT_EQ(list->xboGetChildCount(), 2u);
    const tpgr_OperationOverride* override = group->c_OperationOverrideList->c_OperationOverride[0];
    // The override has no ConnectorList member because its connector was not wrapped in one.
    EXPECT_FALSE(override->c_ConnectorList);
    EXPECT_EQ(override->xboGetChildCount(), 1u);
    // Excluding by class id drops the typed connector. The generic In child is kept, and the
    // operation namespace stays declared under the qvop prefix.
    QV_XMLQNameSet connectors{qvop_Connector::staticClassID()};
    Tree stripped(list->xboCloneExcluding(connectors));
    EXPECT_EQ(Text(*stripped), Lines({"<ConnectorList xmlns=\"file:///tpgroup.xsd\" xmlns:qvop=\"file:///operation.xsd\">",
                                      "\t<In xmlns=\"file:///operation.xsd\">",
                                      "\t</In>",
                                      "</ConnectorList>"}));
}
