// Action documents: the action with its hosts and parameter description.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/tasks/qvac.h"

using namespace schematest;

// The fixture's root is an Action with two hosts, a parameter description and one stray element.
TEST(QvacDocument, EveryClassConvertsNormalisedThroughBothBinaryForms) {
    Tree tree = ExpectFixtureConverts("qvac", 2);
    auto* action = As<qvac_Action>(tree);
    ASSERT_TRUE(action);
    EXPECT_EQ(AtomText(action->m_ActionType.GetValue()), "FlowControl");
    EXPECT_EQ(action->m_DNTranslationID.GetValue(), 17);
    ASSERT_EQ(action->c_Host.size(), 2u);
    EXPECT_EQ(AtomText(action->c_Host[1]->m_HostType.GetValue()), "Flat");
    // Typed children point back to the action that holds them.
    EXPECT_EQ(action->c_Host[1]->getParent(), action);
    ASSERT_TRUE(action->c_VEXARDescription);
    EXPECT_EQ(action->c_VEXARDescription->getParent(), action);
    // Hosts, then the parameter description, then the stray element.
    ASSERT_EQ(action->xboGetChildCount(), 4u);
    // Index 2 is the description, right after hosts 0 and 1. Index 3 is the stray element, held as
    // a plain DOM object.
    EXPECT_EQ(action->xboGetChild(2), action->c_VEXARDescription.get());
    EXPECT_EQ(QNameToString(action->xboGetChild(3)->xboGetClassID()), "XMLBasedObject_DOM");
}

TEST(QvacDocument, EmptyElementsGetTheirStartValuesAndTheirShape) {
    // The start values are written even when the document gave none: ActionOrder 0, both
    // compatibility flag sets 255 and DNTranslationID 0. ActionIcon and ActionType are written
    // only when given. An empty Host keeps its self-closed form.
    EXPECT_EQ(Rewrite("<Action xmlns=\"actions.xsd\"><Host/></Action>"),
              Lines({"<Action xmlns=\"file:///actions.xsd\" ActionOrder=\"0\" JobTypeCompatibilityFlags=\"255\" "
                     "PublicationTypeCompatibilityFlags=\"255\" DNTranslationID=\"0\">",
                     "\t<Host/>",
                     "</Action>"}));
    EXPECT_EQ(Rewrite("<Action xmlns=\"actions.xsd\" ActionIcon=\"hold.png\" ActionType=\"Unknown\"/>"),
              Lines({"<Action xmlns=\"file:///actions.xsd\" ActionIcon=\"file:///hold.png\" ActionType=\"Unknown\" "
                     "ActionOrder=\"0\" JobTypeCompatibilityFlags=\"255\" PublicationTypeCompatibilityFlags=\"255\" "
                     "DNTranslationID=\"0\">",
                     "</Action>"}));
    Tree tree = Parse("<Action xmlns=\"actions.xsd\"/>");
    ASSERT_TRUE(tree);
    // All six declared names are listed, including the icon and type, even though the element gave
    // no attributes.
    EXPECT_EQ(AttributeNames(*tree),
              (std::vector<std::string>{"qvac:ActionIcon", "qvac:ActionType", "qvac:ActionOrder",
                                        "qvac:JobTypeCompatibilityFlags", "qvac:PublicationTypeCompatibilityFlags",
                                        "qvac:DNTranslationID"}));
}

// The second VEXARDescription replaces the first rather than being kept as a generic child. That
// leaves two children: the host and one description.
TEST(QvacDocument, ALaterParameterDescriptionReplacesTheEarlierOne) {
    Tree tree = Parse("<Action xmlns=\"actions.xsd\" xmlns:v=\"Vexar.xsd\">"
                      "<v:VEXARDescription Note=\"first\"/><Host/><v:VEXARDescription Note=\"second\"/></Action>");
    auto* action = As<qvac_Action>(tree);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->xboGetChildCount(), 2u);
    EXPECT_EQ(AttributeNames(*action->c_VEXARDescription), std::vector<std::string>{"vexar:Note"});
    EXPECT_EQ(Text(*action->c_VEXARDescription).find("first"), std::string::npos);
}

TEST(QvacDocument, HostListsCompareWithoutRegardToOrder) {
    const std::string head = "<Action xmlns=\"actions.xsd\" ActionIcon=\"a\" ActionType=\"FlowControl\">";
    const std::string a = "<Host HostType=\"Flat\"/>", b = "<Host HostType=\"Page\"/>";
    // Swapping the hosts keeps the documents equal. A different number of hosts does not.
    EXPECT_TRUE(Equal(head + a + b + "</Action>", head + b + a + "</Action>"));
    EXPECT_FALSE(Equal(head + a + "</Action>", head + a + a + "</Action>"));
    // Each host of one list must equal some host of the other, not one each.
    EXPECT_TRUE(Equal(head + a + a + "</Action>", head + a + b + "</Action>"));
    EXPECT_FALSE(Equal(head + a + b + "</Action>", head + a + a + "</Action>"));
    // An extra generic child also breaks equality.
    EXPECT_FALSE(Equal(head + a + "</Action>", head + a + "<Other/></Action>"));
}

// An ActionIcon that is present but empty passes. A missing icon or type fails. A Host without
// HostType fails the action. A Host inside an undeclared element is never checked.
TEST(QvacDocument, ValidationChecksIconTypeThenEveryHost) {
    const struct {
        const char* doc;
        bool valid;
    } cases[] = {
        {"<Action xmlns=\"actions.xsd\" ActionIcon=\"\" ActionType=\"X\"><Host HostType=\"Page\"/></Action>", true},
        {"<Action xmlns=\"actions.xsd\" ActionType=\"X\"/>", false},
        {"<Action xmlns=\"actions.xsd\" ActionIcon=\"a\"/>", false},
        {"<Action xmlns=\"actions.xsd\" ActionIcon=\"a\" ActionType=\"X\"><Host HostType=\"Page\"/><Host/></Action>",
         false},
        // Undeclared children are never validated.
        {"<Action xmlns=\"actions.xsd\" ActionIcon=\"a\" ActionType=\"X\"><Stray><Host/></Stray></Action>", true},
    };
    for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
}
