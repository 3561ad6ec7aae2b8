// Task descriptions: job contents, task operations with their work units and
// resources, and the operation flow.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/tasks/qvac.h"
#include "schemas/tasks/ttd.h"

using namespace schematest;

namespace {

// The v prefix declared here is not written back, since the rewritten root at 569 has only the
// default namespace.
std::string Task(const std::string& content) {
    return "<TaskDescription xmlns=\"taskdescription.xsd\" xmlns:v=\"Vexar.xsd\">" + content + "</TaskDescription>";
}

}  // namespace

TEST(TtdDocument, EveryClassConvertsNormalisedThroughBothBinaryForms) {
    Tree tree = ExpectFixtureConverts("ttd", 12);
    auto* task = As<ttd_TaskDescription>(tree);
    // IsChannel and ConsumeInputResource are held by pointer and are non-null only when given, so
    // presence is asserted before any value is read.
    ASSERT_TRUE(task && task->m_IsChannel && task->c_JobContents && task->c_TaskOperationList);
    EXPECT_EQ(task->m_TaskID.GetValue(), 42);
    EXPECT_FALSE(task->m_IsChannel->GetValue());
    EXPECT_EQ(task->c_JobContents->m_U_Operator.GetValue(), u"Anna");
    EXPECT_EQ(task->c_JobContents->m_JobName.GetValue(), u"Brosch\u00fcre");
    const ttd_TaskOperation* op = task->c_TaskOperationList->c_TaskOperation[0];
    ASSERT_TRUE(op->m_ConsumeInputResource && op->c_TaskOpWunList && op->c_VEXARDataDescription);
    EXPECT_FALSE(op->c_VEXARDataDescription->m_Locked.GetValue());
    const ttd_TaskOpWun* wun = op->c_TaskOpWunList->c_TaskOpWun[0];
    ASSERT_TRUE(wun->c_InputWunList && wun->c_OutputWunList && wun->c_VEXARDataDescription && wun->c_WunID);
    EXPECT_EQ(wun->c_InputWunList->c_TpWunResource.size(), 2u);
    EXPECT_EQ(wun->c_OutputWunList->c_TpWunResource[0]->m_Page.GetValue(), 3);
    // All three WunID attributes are optional pointers. The fixture gives each of them.
    ASSERT_TRUE(wun->c_WunID->m_wunID && wun->c_WunID->m_wunIndex && wun->c_WunID->m_isIndex);
    EXPECT_EQ(wun->c_WunID->m_wunID->GetValue(), 7);
    // "WunID" is not "wunID": kept as an extra attribute, written after the declared ones.
    const XMLPD_Base* extra = wun->c_WunID->xboGetAttribute(ttd_WunID::classID);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(static_cast<const XMLPD_WString*>(extra)->GetValue(), u"not declared");
    // The resource outside a list is the work unit's generic child, after its four typed ones.
    ASSERT_EQ(wun->xboGetChildCount(), 5u);
    // The typed children take indices in declared order: the two work-unit lists, then
    // VEXARDataDescription at 2, WunID at 3 and the generic resource at 4.
    EXPECT_EQ(wun->xboGetChild(2), wun->c_VEXARDataDescription.get());
    EXPECT_EQ(wun->xboGetChild(3), wun->c_WunID.get());
    EXPECT_NE(dynamic_cast<const ttd_TpWunResource*>(wun->xboGetChild(4)), nullptr);
}

TEST(TtdDocument, StartValuesAndTheShapeOfEmptyElements) {
    // Start values are TaskID 0 and TpWunResource Page 0. An empty element with no children is
    // written open and closed, except WunID and OperationFlowEdge, which are written self-closing.
    EXPECT_EQ(Rewrite(Task("<JobContents/><TaskOperationList><TaskOperation><TaskOpWunList><TaskOpWun>"
                           "<InputWunList><TpWunResource/></InputWunList><WunID/></TaskOpWun></TaskOpWunList>"
                           "</TaskOperation></TaskOperationList><OperationFlow><OperationFlowEdge/></OperationFlow>")),
              Lines({"<TaskDescription xmlns=\"file:///taskdescription.xsd\" TaskID=\"0\">",
                     "\t<JobContents>",
                     "\t</JobContents>",
                     "\t<TaskOperationList>",
                     "\t\t<TaskOperation>",
                     "\t\t\t<TaskOpWunList>",
                     "\t\t\t\t<TaskOpWun>",
                     "\t\t\t\t\t<InputWunList>",
                     "\t\t\t\t\t\t<TpWunResource Page=\"0\">",
                     "\t\t\t\t\t\t</TpWunResource>",
                     "\t\t\t\t\t</InputWunList>",
                     "\t\t\t\t\t<WunID/>",
                     "\t\t\t\t</TaskOpWun>",
                     "\t\t\t</TaskOpWunList>",
                     "\t\t</TaskOperation>",
                     "\t</TaskOperationList>",
                     "\t<OperationFlow>",
                     "\t\t<OperationFlowEdge/>",
                     "\t</OperationFlow>",
                     "</TaskDescription>"}));
    // Empty UserName and JobName are unset, so only JobID is listed and written.
    Tree job = Parse("<JobContents xmlns=\"taskdescription.xsd\" JobID=\"j\" UserName=\"\" JobName=\"\"/>");
    ASSERT_TRUE(job);
    EXPECT_EQ(AttributeNames(*job), std::vector<std::string>{"ttd:JobID"});
    EXPECT_EQ(Text(*job), Lines({"<JobContents xmlns=\"file:///taskdescription.xsd\" JobID=\"j\">", "</JobContents>"}));
}

TEST(TtdDocument, OperationsOutsideTheirListAreGenericAndASecondJobContentsWins) {
    // A TaskOperation outside TaskOperationList is a generic child. Of the two JobContents, the
    // second replaces the first.
    Tree tree = Parse(Task("<JobContents JobID=\"first\"/><TaskOperation OpName=\"loose\"/>"
                           "<JobContents JobID=\"second\"/>"));
    auto* task = As<ttd_TaskDescription>(tree);
    ASSERT_TRUE(task && task->c_JobContents);
    EXPECT_EQ(AtomText(task->c_JobContents->m_JobID.GetValue()), "second");
    ASSERT_EQ(task->xboGetChildCount(), 2u);
    EXPECT_NE(dynamic_cast<const ttd_TaskOperation*>(task->xboGetChild(1)), nullptr);
    // The first JobContents leaves no trace in the output.
    EXPECT_EQ(Text(*task).find("first"), std::string::npos);
    EXPECT_TRUE(Equal(Text(*task), Task("<JobContents JobID=\"second\"/><TaskOperation OpName=\"loose\"/>")));
    EXPECT_FALSE(Equal(Text(*task), Task("<JobContents JobID=\"first\"/><TaskOperation OpName=\"loose\"/>")));
}

TEST(TtdDocument, OperationListsCompareWithoutRegardToOrder) {
    const std::string a = "<TaskOperation OpName=\"a\" OpID=\"1\"/>", b = "<TaskOperation OpName=\"b\" OpID=\"2\"/>";
    auto list = [](const std::string& ops) { return Task("<TaskOperationList>" + ops + "</TaskOperationList>"); };
    // Operation lists compare regardless of order but not regardless of length. An empty
    // TaskOperationList element equals one with no operations.
    EXPECT_TRUE(Equal(list(a + b), list(b + a)));
    EXPECT_FALSE(Equal(list(a + b), list(a + b + b)));
    EXPECT_FALSE(Equal(list(a), list("")));
    EXPECT_TRUE(Equal(list(""), Task("<TaskOperationList/>")));
}

// Excluding the VEXARDataDescription class removes it at every depth of the fixture. The
// undeclared WunID attribute is still written after the declared ones.
TEST(TtdDocument, CloneExcludingParameterDataDropsItAtEveryLevel) {
    Tree tree = Parse(ReadData("ttd_all_classes.xml"));
    ASSERT_TRUE(tree);
    QV_XMLQNameSet data{vexar_VEXARDataDescription::staticClassID()};
    Tree copy(tree->xboCloneExcluding(data));
    const std::string text = Text(*copy);
    EXPECT_EQ(text.find("VEXARDataDescription"), std::string::npos);
    EXPECT_NE(text.find("<WunID isIndex=\"true\" wunID=\"7\" wunIndex=\"2\" WunID=\"not declared\"/>"),
              std::string::npos);
    EXPECT_FALSE(copy->xboIsEqual(*tree));
    // Excluding a second time changes nothing, and the two copies compare equal from both sides.
    Tree again(copy->xboCloneExcluding(data));
    EXPECT_TRUE(again->xboIsEqual(*copy) && copy->xboIsEqual(*again));
    // Unrelated ids change nothing.
    QV_XMLQNameSet unrelated{qvac_Host::staticClassID()};
    Tree whole(tree->xboCloneExcluding(unrelated));
    EXPECT_TRUE(whole->xboIsEqual(*tree));
    EXPECT_EQ(Text(*whole), Text(*tree));
}

TEST(TtdDocument, ClearStripsUndeclaredPartsAtEveryLevel) {
    // The document puts undeclared attributes and Stray elements at every level.
    Tree tree = Parse(Task("<TaskOperationList x=\"1\"><TaskOperation OpName=\"o\" y=\"2\"><Stray/><TaskOpWunList>"
                           "<TaskOpWun><WunID wunID=\"3\" z=\"4\"/><Stray/></TaskOpWun></TaskOpWunList>"
                           "</TaskOperation></TaskOperationList><Stray/>"));
    ASSERT_TRUE(tree);
    // Clearing with both flags true removes every undeclared attribute and every generic child at
    // all depths. The declared values stay, including TaskID at its start value 0.
    tree->xboClear(true, true);
    EXPECT_EQ(Text(*tree), Lines({"<TaskDescription xmlns=\"file:///taskdescription.xsd\" TaskID=\"0\">",
                                  "\t<TaskOperationList>",
                                  "\t\t<TaskOperation OpName=\"o\">",
                                  "\t\t\t<TaskOpWunList>",
                                  "\t\t\t\t<TaskOpWun>",
                                  "\t\t\t\t\t<WunID wunID=\"3\"/>",
                                  "\t\t\t\t</TaskOpWun>",
                                  "\t\t\t</TaskOpWunList>",
                                  "\t\t</TaskOperation>",
                                  "\t</TaskOperationList>",
                                  "</TaskDescription>"}));
}

// Each failing case lacks a required attribute at some depth, such as JobID, RightOperationID or
// OpID. The output resource fails inside its typed list.
TEST(TtdDocument, ValidationChecksRequiredAttributesDepthFirst) {
    const struct {
        std::string content;
        bool valid;
    } cases[] = {
        {"", true},
        {"<JobContents JobID=\"j\"/><OperationFlow><OperationFlowEdge LeftOperationID=\"a\" "
         "RightOperationID=\"b\"/></OperationFlow>",
         true},
        {"<JobContents/>", false},
        {"<OperationFlow><OperationFlowEdge LeftOperationID=\"a\"/></OperationFlow>", false},
        {"<TaskOperationList><TaskOperation OpName=\"o\"/></TaskOperationList>", false},
        {"<TaskOperationList><TaskOperation OpName=\"o\" OpID=\"i\"><TaskOpWunList><TaskOpWun><OutputWunList>"
         "<TpWunResource ResID=\"r\"/></OutputWunList></TaskOpWun></TaskOpWunList></TaskOperation>"
         "</TaskOperationList>",
         false},
        {"<TaskOperationList><TaskOperation OpName=\"o\" OpID=\"i\"><TaskOpWunList><TaskOpWun><WunID/>"
         "<TpWunResource/></TaskOpWun></TaskOpWunList></TaskOperation></TaskOperationList>",
         true},  // the loose resource is generic
    };
    // The loop stops at the first case whose validity differs from the expectation.
    for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(Task(c.content), c.valid));
    // Boolean attributes accept neither "no" nor "TRUE", so the reader refuses both documents
    // outright.
    for (const char* doc : {"<TaskDescription xmlns=\"taskdescription.xsd\" IsChannel=\"no\"/>",
                            "<WunID xmlns=\"taskdescription.xsd\" isIndex=\"TRUE\"/>"})
        EXPECT_TRUE(Refused(doc)) << doc;
}
