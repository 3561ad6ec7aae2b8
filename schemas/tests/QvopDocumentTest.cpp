// Operation documents: connectors, default user interface, connector
// restrictions, and the element that shares its name with an attribute.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/tasks/qvop.h"

using namespace schematest;

namespace {

// The opening tag carries the seven attributes listed as present in a bare operation and is left
// unclosed, so that Operation() can append more attributes before ">".
const char* const kOperation =
    "<Operation xmlns=\"operation.xsd\" OperationIconSmall=\"s\" OperationIconLarge=\"l\" OperationID=\"op\" "
    "OperationName=\"n\" ProcUnitType=\"O2O\" OperationClass=\"c\" InputStorageType=\"All\"";

// Attributes must begin with a space. For example, Operation(" HelpID=\"\"", "") ends in
// InputStorageType="All" HelpID=""></Operation>.
std::string Operation(const std::string& attributes, const std::string& content) {
    return std::string(kOperation) + attributes + ">" + content + "</Operation>";
}

}  // namespace

TEST(QvopDocument, EveryClassConvertsNormalisedThroughBothBinaryForms) {
    // The converted tree is then checked for typed values as well as for round trips.
    Tree tree = ExpectFixtureConverts("qvop", 8);
    auto* op = As<qvop_Operation>(tree);
    ASSERT_TRUE(op);
    // These optional attributes are held by pointer and are null when absent, so their presence is
    // asserted before GetValue.
    ASSERT_TRUE(op->m_DisplayProperties && op->m_Faceless && op->m_JobCreator);
    EXPECT_EQ(op->m_DisplayProperties->GetValue(), 3);
    EXPECT_FALSE(op->m_Faceless->GetValue());
    EXPECT_EQ(op->m_OperationClass.GetValue(), "Rip");
    ASSERT_TRUE(op->c_Version);
    EXPECT_EQ(op->c_Version->m_Build.GetValue(), 11);
    ASSERT_TRUE(op->c_DefaultUI && op->c_DefaultUI->c_VEXARDescription);
    // A nested typed child points back to its own holder, the DefaultUI object, and not to the
    // operation.
    EXPECT_EQ(op->c_DefaultUI->c_VEXARDescription->getParent(), op->c_DefaultUI.get());
}

TEST(QvopDocument, AConnectorIsTypedOnlyBelowTheOperationAndBelowInAndOut) {
    Tree tree = Parse(Operation("", "<Connector ConnectorData=\"PDF\" ConnectorType=\"In\"/>"
                                    "<ConnectorRestrictionList><Connector/><ConnectorRestriction>"
                                    "<Connector/><In><Connector ConnectorData=\"A\"/></In>"
                                    "<Out><Connector ConnectorData=\"B\"/><Connector ConnectorData=\"C\"/></Out>"
                                    "</ConnectorRestriction></ConnectorRestrictionList>"
                                    "<Connector ConnectorData=\"Font\" ConnectorType=\"Out\"/>"));
    auto* op = As<qvop_Operation>(tree);
    ASSERT_TRUE(op);
    // Only the two connectors placed directly under the operation fill this list, in document
    // order, so index 1 is the later "Font" connector.
    ASSERT_EQ(op->c_Connector.size(), 2u);
    EXPECT_EQ(AtomText(op->c_Connector[1]->m_ConnectorData.GetValue()), "Font");
    qvop_ConnectorRestrictionList* list = op->c_ConnectorRestrictionList.get();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->c_ConnectorRestriction.size(), 1u);
    // Typed children come first, so the restriction is child 0 and the stray connector is child 1.
    // It is still built as a qvop_Connector but is held by no typed member.
    EXPECT_EQ(list->xboGetChildCount(), 2u);  // the stray connector is generic
    EXPECT_NE(dynamic_cast<const qvop_Connector*>(list->xboGetChild(1)), nullptr);
    qvop_ConnectorRestriction* r = list->c_ConnectorRestriction[0];
    ASSERT_TRUE(r->c_In && r->c_Out);
    EXPECT_EQ(AtomText(r->c_In->c_Connector->m_ConnectorData.GetValue()), "A");
    // A second connector takes the single member's place.
    EXPECT_EQ(AtomText(r->c_Out->c_Connector->m_ConnectorData.GetValue()), "C");
    // The replaced connector "B" is dropped entirely and not kept as a generic child.
    EXPECT_EQ(r->c_Out->xboGetChildCount(), 1u);
    // The order is In, then Out, then the stray connector at index 2.
    EXPECT_EQ(r->xboGetChildCount(), 3u);
    EXPECT_EQ(r->xboGetChild(0), r->c_In.get());
    EXPECT_NE(dynamic_cast<const qvop_Connector*>(r->xboGetChild(2)), nullptr);
}

TEST(QvopDocument, ConnectorDataIsAnAttributeOfTheConnectorAndAGenericElementEverywhere) {
    Tree tree = Parse("<Connector xmlns=\"operation.xsd\" ConnectorData=\"PPML\" ConnectorType=\"In\">"
                      "<ConnectorData Kind=\"k\">x<Deep/></ConnectorData></Connector>");
    auto* connector = As<qvop_Connector>(tree);
    ASSERT_TRUE(connector);
    // The attribute of the same name is an interned token on the connector, independent of the
    // child element.
    EXPECT_EQ(AtomText(connector->m_ConnectorData.GetValue()), "PPML");
    // The ConnectorData element becomes the connector's only child: it is built as its own class
    // but held generically.
    ASSERT_EQ(connector->xboGetChildCount(), 1u);
    const QV_XMLBasedObject* data = connector->xboGetChild(0);
    EXPECT_NE(dynamic_cast<const qvop_ConnectorData*>(data), nullptr);
    // Attribute names come back qualified with the schema prefix, even for "Kind", which is not
    // otherwise named here.
    EXPECT_EQ(AttributeNames(*data), std::vector<std::string>{"qvop:Kind"});
    EXPECT_TRUE(Validates(*data));
    // The mixed text "x" is written at column zero on its own line, while the elements are
    // indented by one tab per depth.
    EXPECT_EQ(Rewrite(Text(*tree)), Lines({"<Connector xmlns=\"file:///operation.xsd\" ConnectorData=\"PPML\" "
                                           "ConnectorType=\"In\">",
                                           "\t<ConnectorData Kind=\"k\">",
                                           "x",
                                           "\t\t<Deep/>",
                                           "\t</ConnectorData>",
                                           "</Connector>"}));
    EXPECT_EQ(Rewrite("<ConnectorData xmlns=\"operation.xsd\"/>"),
              Lines({"<ConnectorData xmlns=\"file:///operation.xsd\"/>"}));
}

TEST(QvopDocument, OptionalAttributesAreNamedAndWrittenOnlyWhenPresent) {
    // An empty HelpID is held but counts as unset, so it is missing from the seven required names
    // listed next.
    Tree bare = Parse(Operation(" HelpID=\"\"", ""));
    ASSERT_TRUE(bare);
    EXPECT_EQ(AttributeNames(*bare),
              (std::vector<std::string>{"qvop:OperationIconSmall", "qvop:OperationIconLarge", "qvop:OperationID",
                                        "qvop:OperationName", "qvop:ProcUnitType", "qvop:OperationClass",
                                        "qvop:InputStorageType"}));
    // An attribute absent from the source has no slot at all and yields null.
    EXPECT_EQ(bare->xboGetAttribute(qvop_Operation::qn_JobCreator), nullptr);
    EXPECT_NE(bare->xboGetAttribute(qvop_Operation::qn_HelpID), nullptr);  // unset, yet held
    // Three optional flags plus the undeclared "X" bring the count from seven to eleven.
    Tree flags = Parse(Operation(" JobCreator=\"false\" Faceless=\"false\" DisplayProperties=\"0\" X=\"1\"", ""));
    ASSERT_TRUE(flags);
    EXPECT_EQ(AttributeNames(*flags).size(), 11u);
    EXPECT_EQ(Rewrite(Text(*flags)),
              Lines({"<Operation xmlns=\"file:///operation.xsd\" OperationIconSmall=\"file:///s\" "
                     "OperationIconLarge=\"file:///l\" OperationID=\"op\" OperationName=\"n\" ProcUnitType=\"O2O\" "
                     "OperationClass=\"c\" InputStorageType=\"All\" JobCreator=\"false\" Faceless=\"false\" "
                     "DisplayProperties=\"0\" X=\"1\">",
                     "</Operation>"}));
    // The extra attributes alone make the two operations unequal.
    EXPECT_FALSE(flags->xboIsEqual(*bare));
}

TEST(QvopDocument, ABooleanFlagOtherThanTrueOrFalseRefusesTheDocument) {
    // Only the exact lowercase "true" or "false" is accepted. Capitals, "1", empty text and a
    // trailing space each make the parser refuse the whole document.
    for (const char* flag : {"JobCreator", "Faceless"})
        for (const char* value : {"True", "1", "", "false "}) {
            SCOPED_TRACE(std::string(flag) + "=" + value);
            EXPECT_TRUE(Refused(Operation(std::string(" ") + flag + "=\"" + value + "\"", "")));
        }
}

TEST(QvopDocument, ConnectorListsCompareWithoutRegardToOrderAndALaterDefaultUIWins) {
    const std::string a = "<Connector ConnectorData=\"PDF\" ConnectorType=\"In\"/>";
    const std::string b = "<Connector ConnectorData=\"PS\" ConnectorType=\"Out\"/>";
    // Reordering the connectors keeps the operations equal.
    EXPECT_TRUE(Equal(Operation("", a + b), Operation("", b + a)));
    // Lists of different lengths compare unequal, even when every element has a match.
    EXPECT_FALSE(Equal(Operation("", a + b), Operation("", a + b + b)));
    // DefaultUI is a single member, so the second one replaces the first and the first is not kept
    // as a generic child.
    Tree two = Parse(Operation("", "<DefaultUI DefaultUISignature=\"one\"/><DefaultUI DefaultUISignature=\"two\"/>"));
    auto* op = As<qvop_Operation>(two);
    ASSERT_TRUE(op && op->c_DefaultUI);
    EXPECT_EQ(op->c_DefaultUI->m_DefaultUISignature.GetValue(), "two");
    EXPECT_EQ(op->xboGetChildCount(), 1u);
    // The result equals a document that has only the later DefaultUI.
    EXPECT_TRUE(Equal(Operation("", "<DefaultUI DefaultUISignature=\"two\"/>"), Text(*two)));
}

TEST(QvopDocument, ValidationChecksRequiredAttributesThenTypedChildren) {
    const struct {
        std::string doc;
        bool valid;
    } cases[] = {
        {Operation("", ""), true},
        {Operation("", "<Connector ConnectorData=\"Film\" ConnectorType=\"Sideways\"/>"), true},
        {"<Operation xmlns=\"operation.xsd\" OperationIconSmall=\"s\" OperationIconLarge=\"l\" OperationID=\"op\" "
         "OperationName=\"n\" ProcUnitType=\"O2O\" OperationClass=\"c\"/>",
         false},  // no input storage type
        {"<Operation xmlns=\"operation.xsd\" OperationIconLarge=\"l\" OperationID=\"op\" OperationName=\"n\" "
         "ProcUnitType=\"O2O\" OperationClass=\"c\" InputStorageType=\"All\"/>",
         false},  // no small icon
        {Operation("", "<Connector ConnectorData=\"PDF\"/>"), false},
        {Operation("", "<DefaultUI DefaultUISignature=\"s\"/>"), false},
        {Operation("", "<ConnectorRestrictionList><ConnectorRestriction><Out><Connector ConnectorType=\"Out\"/>"
                       "</Out></ConnectorRestriction></ConnectorRestrictionList>"),
         false},
        {Operation("", "<ConnectorRestriction><In><Connector/></In></ConnectorRestriction>"), true},  // generic
    };
    for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
    // A connector without a type converts without it.
    Tree loose = Parse("<Connector xmlns=\"operation.xsd\" ConnectorData=\"PDF\"/>");
    ASSERT_TRUE(loose);
    // ConnectorType is listed even though it is absent, yet the rewrite below writes only
    // ConnectorData.
    EXPECT_EQ(AttributeNames(*loose), (std::vector<std::string>{"qvop:ConnectorData", "qvop:ConnectorType"}));
    EXPECT_EQ(Rewrite(Text(*loose)), Lines({"<Connector xmlns=\"file:///operation.xsd\" ConnectorData=\"PDF\"/>"}));
}
