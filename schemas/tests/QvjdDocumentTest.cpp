// Whole job descriptions: every class of the schema through both directions,
// the typed members they fill, copying, clearing and validation.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/jobs/qvjd.h"

using namespace schematest;

namespace {

// The leading space lets this be appended straight after an element name.
const std::string kNs = " xmlns=\"jobdescription.xsd\"";

}  // namespace

TEST(QvjdDocument, EveryClassConvertsUnchangedThroughBothBinaryForms) {
    // Runs the fixture of the qvjd schema through ExpectFixtureConverts.
    ExpectFixtureConverts("qvjd", 68);
}

TEST(QvjdDocument, TypedMembersHoldTheParsedValuesAndChildrenOfOtherSchemas) {
    Tree tree = Parse(ReadData("qvjd_all_classes.xml"));
    auto* root = As<qvjd_JobDescription>(tree);
    ASSERT_TRUE(root);
    EXPECT_EQ(AtomText(root->m_JobDescSubtype.GetValue()), "DigitalPress");
    EXPECT_TRUE(root->m_JobDescType == qvjd_JobDescription::en_JobDescType_JTManual);
    // Optional attributes get an object only when the document sets them. The fixture sets JobHold
    // and JS_Build but not JS_Major.
    ASSERT_TRUE(root->m_JobHold && root->m_JS_Build && !root->m_JS_Major);
    EXPECT_FALSE(root->m_JobHold->GetValue());
    EXPECT_EQ(root->m_JS_Build->GetValue(), 7);

    ASSERT_TRUE(root->c_Product && root->c_Version && root->c_Version->c_Version);
    EXPECT_EQ(root->c_Version->c_Version->m_Major.GetValue(), 3);
    // The nested ver:Version's parent is the qvjd Version holder, not the root.
    EXPECT_EQ(root->c_Version->c_Version->getParent(), root->c_Version.get());
    ASSERT_TRUE(root->c_VersioningSetup->c_ParamTupleList);
    EXPECT_EQ(root->c_VersioningSetup->c_ParamTupleList->c_ParamTuple.size(), 1u);
    ASSERT_EQ(root->c_EditHistory->c_EditActionInfo.size(), 2u);
    EXPECT_EQ(root->c_EditHistory->c_EditActionInfo[1]->m_Operator.GetValue(), u"bert");

    const qvjd_Administration& admin = *root->c_Administration;
    EXPECT_EQ(admin.m_CompanyName.GetValue(), u"Print & Co");
    ASSERT_TRUE(admin.c_JobInfo && admin.c_JobInfo->m_CreationTime);
    EXPECT_EQ(admin.c_JobInfo->m_CreationTime->GetValue(), 1700000000);
    EXPECT_TRUE(admin.c_PortalInfo->m_UseDefaultCollaborators.GetValue());
    const auto& collaborators = admin.c_PortalInfo->c_Collaborators->c_Collaborator;
    ASSERT_EQ(collaborators.size(), 2u);
    EXPECT_TRUE(collaborators[0]->m_Type == qvjd_Collaborator::en_Type_Printer);
    EXPECT_TRUE(collaborators[1]->m_Type == qvjd_Collaborator::en_Type_Customer);

    const qvjd_FlowDescription& flow = *root->c_FlowDescription;
    ASSERT_TRUE(flow.c_MetaData && flow.c_MetaData->c_Metadata);
    ASSERT_EQ(flow.c_FOperationList->c_FOperation.size(), 2u);
    const qvjd_FOperation& op1 = *flow.c_FOperationList->c_FOperation[0];
    // The member is declared with the base class. The fixture's first operation puts a
    // BaseParameterSet there, so the dynamic_cast succeeds.
    auto* base = dynamic_cast<const qvjd_BaseParameterSet*>(op1.c_AssociatedFOperationSettings.get());
    ASSERT_TRUE(base);
    EXPECT_EQ(AtomText(base->m_FOperationID.GetValue()), "op0");
    ASSERT_TRUE(op1.m_OperationPinned && !op1.m_InputEnabled);
    EXPECT_EQ(op1.m_OperationPinned->GetValue(), 1);
    ASSERT_EQ(op1.c_DifferentProcessingSetup.size(), 1u);
    // The typeid check confirms this setting is exactly the base class, not one of its derived
    // classes.
    EXPECT_EQ(typeid(*op1.c_DifferentProcessingSetup[0]->c_AssociatedFOperationSettings),
              typeid(qvjd_AssociatedFOperationSettings));
    auto* derived = dynamic_cast<const qvjd_DerivedParameterSetList*>(
        flow.c_FOperationList->c_FOperation[1]->c_AssociatedFOperationSettings.get());
    ASSERT_TRUE(derived);
    ASSERT_EQ(derived->c_DerivedParameterSet.size(), 2u);
    // -1 is the start value of ProductionSetID.
    EXPECT_EQ(derived->c_DerivedParameterSet[1]->m_ProductionSetID.GetValue(), -1);
    const qvjd_Wun& wun = *op1.c_WunList->c_Wun[0];
    ASSERT_TRUE(wun.c_WunSettings->c_VEXARDataDescription);
    EXPECT_FALSE(wun.c_WunSettings->c_VEXARDataDescription->m_Locked.GetValue());
    EXPECT_EQ(wun.c_InputWunResourceIDList->c_WunResourceID[0]->m_WunResourceID->GetValue(), 11);
    const qvjd_FTPGroup& group = *flow.c_FTPGroupList->c_FTPGroup[0];
    // "12.5" in the fixture is read as its leading integer, so XPos is 12.
    EXPECT_EQ(group.c_GridPosition->m_XPos.GetValue(), 12);  // leading integer of "12.5"
    EXPECT_EQ(group.c_ThreadID->m_ThreadID.GetValue(), "t1");

    // Children by index: typed members in declaration order, then generic ones.
    ASSERT_EQ(root->xboGetChildCount(), 10u);
    EXPECT_EQ(root->xboGetChild(0u), root->c_Administration.get());
    EXPECT_EQ(root->xboGetChild(1u), root->c_Product.get());
    EXPECT_EQ(root->xboGetChild(8u), root->c_JobDescriptionSource.get());
    EXPECT_EQ(QNameToString(root->xboGetChild(9u)->xboGetClassID()), "qvjd:FAssociated");
}

// For each input, the expected output gains the XML declaration, and each line ends in CRLF.
TEST(QvjdDocument, StartValuesAndAlwaysWrittenAttributesComeBack) {
    struct Case {
        std::string in;
        std::vector<const char*> out;
    } cases[] = {
        {"<Collaborator" + kNs + " Name=\"n\"/>",
         {"<Collaborator xmlns=\"file:///jobdescription.xsd\" Name=\"n\" Type=\"Customer\" Enabled=\"false\" "
          "Rights=\"0\" CSR=\"0\" Default=\"false\" _private=\"0\">",
          "</Collaborator>"}},
        {"<PortalInfo" + kNs + "/>",
         {"<PortalInfo xmlns=\"file:///jobdescription.xsd\" UseDefaultCollaborators=\"true\">", "</PortalInfo>"}},
        {"<Administration" + kNs + "/>",
         {"<Administration xmlns=\"file:///jobdescription.xsd\" BrantleAccount=\"false\">", "</Administration>"}},
        {"<DerivedParameterSet" + kNs + " FOperationID=\"o\"/>",
         {"<DerivedParameterSet xmlns=\"file:///jobdescription.xsd\" FOperationID=\"o\" ProductionSetID=\"-1\"/>"}},
        {"<DifferentProcessingSetup" + kNs + "/>",
         {"<DifferentProcessingSetup xmlns=\"file:///jobdescription.xsd\" ProductionSetID=\"0\">",
          "</DifferentProcessingSetup>"}},
        {"<Revisions" + kNs + "/>",
         {"<Revisions xmlns=\"file:///jobdescription.xsd\" KeepAllRevisions=\"false\" KeepSomeRevisions=\"false\" "
          "nrOfRevisions=\"0\"/>"}},
        {"<FOperation" + kNs + "/>",
         {"<FOperation xmlns=\"file:///jobdescription.xsd\" FOperationEnabled=\"false\">", "</FOperation>"}},
        {"<FOperationSettings" + kNs + "/>",
         {"<FOperationSettings xmlns=\"file:///jobdescription.xsd\" Custom=\"false\">", "</FOperationSettings>"}},
        {"<FOperationRef" + kNs + "/>",
         {"<FOperationRef xmlns=\"file:///jobdescription.xsd\" XPos=\"0\" YPos=\"0\"/>"}},
        {"<JobInfo" + kNs + "/>", {"<JobInfo xmlns=\"file:///jobdescription.xsd\" PlanPropertiesFlag=\"0\"/>"}},
        // Created on first set: written only when the document gave them, 0 and false included.
        {"<Options" + kNs + "/>", {"<Options xmlns=\"file:///jobdescription.xsd\">", "</Options>"}},
        {"<Options" + kNs + " JobPriority=\"0\"/>",
         {"<Options xmlns=\"file:///jobdescription.xsd\" JobPriority=\"0\">", "</Options>"}},
        {"<ErrorHandling" + kNs + " CopyErrorFiles=\"false\"/>",
         {"<ErrorHandling xmlns=\"file:///jobdescription.xsd\" CopyErrorFiles=\"false\"/>"}},
        {"<FlowEdge" + kNs + " HVRouting=\"false\" Weight=\"0\"/>",
         {"<FlowEdge xmlns=\"file:///jobdescription.xsd\" Weight=\"0\" HVRouting=\"false\"/>"}},
        {"<NotificationSpec" + kNs + " errorCode=\"0\"/>",
         {"<NotificationSpec xmlns=\"file:///jobdescription.xsd\" errorCode=\"0\">", "</NotificationSpec>"}},
        // Integers read leniently: "true" is 0, "12.5" is 12.
        {"<Wun" + kNs + " WunPinned=\"true\"/>",
         {"<Wun xmlns=\"file:///jobdescription.xsd\" WunPinned=\"0\">", "</Wun>"}},
        {"<GridPosition" + kNs + " XPos=\"12.5\"/>",
         {"<GridPosition xmlns=\"file:///jobdescription.xsd\" XPos=\"12\" YPos=\"0\"/>"}},
        // The attribute named like its element is an attribute, nothing else.
        {"<Archive" + kNs + " Archive=\"true\"/>",
         {"<Archive xmlns=\"file:///jobdescription.xsd\" Archive=\"true\" Results=\"false\" "
          "ImpositionResources=\"false\" PreflightActions=\"false\"/>"}},
        // Undeclared attributes follow the declared ones.
        {"<GangingInfo" + kNs + " Extra=\"x\" GangedJobID=\"g\"/>",
         {"<GangingInfo xmlns=\"file:///jobdescription.xsd\" GangedJobID=\"g\" Extra=\"x\"/>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        for (const char* l : c.out) expected += std::string(l) + "\r\n";
        EXPECT_EQ(Rewrite(c.in), expected);
    }
    // An empty token is unset and not written, even over a start value; read
    // back, the element starts at that value again.
    Tree emptied = Parse("<Collaborator" + kNs + " Type=\"\"/>");
    ASSERT_TRUE(emptied);
    EXPECT_EQ(Text(*emptied), Lines({"<Collaborator xmlns=\"file:///jobdescription.xsd\" Enabled=\"false\" Rights=\"0\" "
                                     "CSR=\"0\" Default=\"false\" _private=\"0\">",
                                     "</Collaborator>"}));
}

TEST(QvjdDocument, EmptyHoldersKeepAnEndTagAndChildrenFollowDeclarationOrder) {
    // A holder with no children and no attributes still gets an end tag.
    EXPECT_EQ(Rewrite("<JobDescription" + kNs + "/>"),
              Lines({"<JobDescription xmlns=\"file:///jobdescription.xsd\">", "</JobDescription>"}));
    // JobFinished is written before InputAvailable, against document order, because declaration
    // order wins. Both get their start values Checked false, Notify false and NoticeAmount 0. The
    // generic Stray comes last.
    EXPECT_EQ(Rewrite("<Milestones" + kNs + "><Stray/><InputAvailable/><JobFinished/></Milestones>"),
              Lines({"<Milestones xmlns=\"file:///jobdescription.xsd\">",
                     "\t<JobFinished Checked=\"false\" Notify=\"false\" NoticeAmount=\"0\"/>",
                     "\t<InputAvailable Checked=\"false\" Notify=\"false\" NoticeAmount=\"0\"/>",
                     "\t<Stray/>",
                     "</Milestones>"}));
    // GridPosition moves first. The FOperationRef list keeps its own document order, b then a.
    // ThreadID follows, empty.
    EXPECT_EQ(Rewrite("<FTPGroup" + kNs + "><ThreadID/><FOperationRef FOperationID=\"b\"/><GridPosition/>"
                      "<FOperationRef FOperationID=\"a\"/></FTPGroup>"),
              Lines({"<FTPGroup xmlns=\"file:///jobdescription.xsd\">",
                     "\t<GridPosition XPos=\"0\" YPos=\"0\"/>",
                     "\t<FOperationRef FOperationID=\"b\" XPos=\"0\" YPos=\"0\"/>",
                     "\t<FOperationRef FOperationID=\"a\" XPos=\"0\" YPos=\"0\"/>",
                     "\t<ThreadID/>",
                     "</FTPGroup>"}));
    // Elements in the wrong holder are generic children there, written last.
    EXPECT_EQ(Rewrite("<PortalInfo" + kNs + " UseDefaultCollaborators=\"false\"><Collaborator Name=\"c\"/>"
                      "<Collaborators/></PortalInfo>"),
              Lines({"<PortalInfo xmlns=\"file:///jobdescription.xsd\" UseDefaultCollaborators=\"false\">",
                     "\t<Collaborators>",
                     "\t</Collaborators>",
                     "\t<Collaborator Name=\"c\" Type=\"Customer\" Enabled=\"false\" Rights=\"0\" CSR=\"0\" "
                     "Default=\"false\" _private=\"0\">",
                     "\t</Collaborator>",
                     "</PortalInfo>"}));
    // The undeclared WunResource is written after the typed WunResourceID, with a separate end
    // tag.
    EXPECT_EQ(Rewrite("<OutputWunResourceIDList" + kNs + "><WunResource/><WunResourceID WunResourceID=\"4\"/>"
                      "</OutputWunResourceIDList>"),
              Lines({"<OutputWunResourceIDList xmlns=\"file:///jobdescription.xsd\">",
                     "\t<WunResourceID WunResourceID=\"4\"/>",
                     "\t<WunResource>",
                     "\t</WunResource>",
                     "</OutputWunResourceIDList>"}));
    // Two Administration elements: the second replaces the first. It still sits at index 0, before
    // JobInfo, because Administration is declared first.
    Tree root = Parse("<JobDescription" + kNs + "><JobInfo/><Administration CompanyName=\"a\"/>"
                      "<Administration CompanyName=\"b\"/></JobDescription>");
    auto* jd = As<qvjd_JobDescription>(root);
    ASSERT_TRUE(jd);
    EXPECT_EQ(jd->c_Administration->m_CompanyName.GetValue(), u"b");  // the later single child wins
    ASSERT_EQ(jd->xboGetChildCount(), 2u);
    EXPECT_EQ(QNameToString(jd->xboGetChild(1u)->xboGetClassID()), "qvjd:JobInfo");
}

TEST(QvjdDocument, AssociatedSettingsMemberTakesBothDerivedClassesAndWritesThemUnderTheirNames) {
    // In the output, FOperationSettings comes first. The BaseParameterSet and DerivedParameterSet
    // follow in document order, each written under its own element name.
    EXPECT_EQ(Rewrite("<DifferentProcessingSetup" + kNs + " TPGroupID=\"g\"><BaseParameterSet FOperationID=\"o\"/>"
                      "<FOperationSettings/><DerivedParameterSet FOperationID=\"d\"/></DifferentProcessingSetup>"),
              Lines({"<DifferentProcessingSetup xmlns=\"file:///jobdescription.xsd\" TPGroupID=\"g\" "
                     "ProductionSetID=\"0\">",
                     "\t<FOperationSettings Custom=\"false\">",
                     "\t</FOperationSettings>",
                     "\t<BaseParameterSet FOperationID=\"o\"/>",
                     "\t<DerivedParameterSet FOperationID=\"d\" ProductionSetID=\"-1\"/>",
                     "</DifferentProcessingSetup>"}));
    // AssociatedFOperationSettings and then DerivedParameterSetList both feed one member, so the
    // later one replaces the earlier. That leaves two children: the list and
    // DifferentProcessingSetup.
    Tree tree = Parse("<FOperation" + kNs + "><DifferentProcessingSetup/><AssociatedFOperationSettings/>"
                      "<DerivedParameterSetList><DerivedParameterSet/></DerivedParameterSetList></FOperation>");
    auto* op = As<qvjd_FOperation>(tree);
    ASSERT_TRUE(op);
    auto* list = dynamic_cast<qvjd_DerivedParameterSetList*>(op->c_AssociatedFOperationSettings.get());
    ASSERT_TRUE(list);  // the later element replaced the base-class one
    EXPECT_EQ(list->getParent(), op);
    EXPECT_TRUE(list->xboIsA(qvjd_AssociatedFOperationSettings::staticClassID()));
    EXPECT_EQ(op->xboGetChildCount(), 2u);
    EXPECT_EQ(Text(*op), Lines({"<FOperation xmlns=\"file:///jobdescription.xsd\" FOperationEnabled=\"false\">",
                                "\t<DerivedParameterSetList>",
                                "\t\t<DerivedParameterSet ProductionSetID=\"-1\"/>",
                                "\t</DerivedParameterSetList>",
                                "\t<DifferentProcessingSetup ProductionSetID=\"0\">",
                                "\t</DifferentProcessingSetup>",
                                "</FOperation>"}));
    // Cloning keeps the dynamic class of the member.
    Tree copy(op->xboClone());
    EXPECT_NE(dynamic_cast<qvjd_DerivedParameterSetList*>(
                  static_cast<qvjd_FOperation*>(copy.get())->c_AssociatedFOperationSettings.get()),
              nullptr);
}

// Equality runs one way. The plain base object equals either derived object when it is the
// receiver, but not when it is the argument. The two derived objects never equal each other.
TEST(QvjdDocument, BaseClassObjectEqualsDerivedOneOnlyWhenAsked) {
    Tree plain = Parse("<AssociatedFOperationSettings" + kNs + "/>");
    Tree base = Parse("<BaseParameterSet" + kNs + " FOperationID=\"o\"/>");
    Tree list = Parse("<DerivedParameterSetList" + kNs + "/>");
    ASSERT_TRUE(plain && base && list);
    EXPECT_TRUE(plain->xboIsEqual(*base));
    EXPECT_FALSE(base->xboIsEqual(*plain));
    EXPECT_TRUE(plain->xboIsEqual(*list));
    EXPECT_FALSE(list->xboIsEqual(*plain));
    EXPECT_FALSE(base->xboIsEqual(*list) || list->xboIsEqual(*base));
    Tree tagged = Parse("<AssociatedFOperationSettings" + kNs + " x=\"1\"/>");
    // An undeclared attribute x on the base object is enough to make it unequal.
    EXPECT_FALSE(tagged->xboIsEqual(*base));  // the generic parts still count
}

TEST(QvjdDocument, EqualityIgnoresListOrderButNotPresence) {
    const std::string a = "<Collaborators" + kNs + "><Collaborator Name=\"a\"/><Collaborator Name=\"b\"/></Collaborators>";
    const std::string b = "<Collaborators" + kNs + "><Collaborator Name=\"b\"/><Collaborator Name=\"a\"/></Collaborators>";
    // Collaborator and EditActionInfo lists compare equal whatever their order. Dropping a member
    // makes the lists unequal.
    EXPECT_TRUE(Equal(a, b));
    EXPECT_FALSE(Equal(a, "<Collaborators" + kNs + "><Collaborator Name=\"a\"/></Collaborators>"));
    EXPECT_TRUE(Equal("<EditHistory" + kNs + "><EditActionInfo Operator=\"x\" Date=\"2024-01-01\"/>"
                      "<EditActionInfo Operator=\"y\"/></EditHistory>",
                      "<EditHistory" + kNs + "><EditActionInfo Operator=\"y\"/>"
                      "<EditActionInfo Operator=\"x\" Date=\"2024-01-01\"/></EditHistory>"));
    // Created on first set: absent differs from any present value.
    EXPECT_FALSE(Equal("<JobDescription" + kNs + "/>", "<JobDescription" + kNs + " JobHold=\"false\"/>"));
    EXPECT_FALSE(Equal("<JobDescription" + kNs + " JS_Major=\"1\"/>",
                       "<JobDescription" + kNs + " JS_Major=\"1\" JS_Build=\"0\"/>"));
    // Leaving Type out equals Type="Customer", because Customer is the start value.
    EXPECT_TRUE(Equal("<Collaborator" + kNs + "/>", "<Collaborator" + kNs + " Type=\"Customer\"/>"));
}

TEST(QvjdDocument, ChildrenOfOtherSchemasAreTypedOnlyWhenOfTheDeclaredClass) {
    const std::string decl = " xmlns=\"jobdescription.xsd\" xmlns:v=\"Vexar.xsd\" xmlns:ver=\"Version.xsd\""
                             " xmlns:R=\"ResultMetadata.xsd\"";
    // ParamValueList is not the declared ParamTupleList class, so the member stays null and the
    // element becomes the single generic child.
    Tree setup = Parse("<VersioningSetup" + decl + "><v:ParamValueList/></VersioningSetup>");
    auto* vs = As<qvjd_VersioningSetup>(setup);
    ASSERT_TRUE(vs);
    EXPECT_FALSE(vs->c_ParamTupleList);
    EXPECT_EQ(vs->xboGetChildCount(), 1u);

    // Of two ver:Version children, the later one, Major 2, fills the member. The earlier one is
    // not kept at all.
    Tree version = Parse("<Version" + decl + "><ver:Version Major=\"1\"/><ver:Version Major=\"2\"/></Version>");
    auto* v = As<qvjd_Version>(version);
    ASSERT_TRUE(v && v->c_Version);
    EXPECT_EQ(v->c_Version->m_Major.GetValue(), 2);
    EXPECT_EQ(v->xboGetChildCount(), 1u);

    // The typed R:Metadata is written before the generic R:PropertySet. Rewriting that output
    // gives the same text, so the form is stable.
    Tree meta = Parse("<MetaData" + decl + "><R:PropertySet/><R:Metadata/></MetaData>");
    auto* m = As<qvjd_MetaData>(meta);
    ASSERT_TRUE(m && m->c_Metadata);
    const std::string text = Text(*m);
    EXPECT_LT(text.find("<Metadata"), text.find("<PropertySet"));
    EXPECT_EQ(Rewrite(text), text);
}

TEST(QvjdDocument, CloneExcludingDropsExactClassesAtEveryDepth) {
    Tree tree = Parse(ReadData("qvjd_all_classes.xml"));
    ASSERT_TRUE(tree);
    QV_XMLQNameSet entries{qvjd_EditActionInfo::staticClassID(), ver_Version::staticClassID(),
                           qvjd_FlowEdge::staticClassID()};
    // Exact classes are dropped at any depth, including ver_Version from another schema. Their
    // holders remain with empty lists or null members.
    Tree copy(tree->xboCloneExcluding(entries));
    auto* jd = As<qvjd_JobDescription>(copy);
    ASSERT_TRUE(jd);
    ASSERT_TRUE(jd->c_EditHistory && jd->c_Version && jd->c_FlowDescription->c_FlowEdgeList);
    EXPECT_TRUE(jd->c_EditHistory->c_EditActionInfo.empty());
    EXPECT_FALSE(jd->c_Version->c_Version);
    EXPECT_TRUE(jd->c_FlowDescription->c_FlowEdgeList->c_FlowEdge.empty());
    // The copy's parents point into the copy, and the source keeps its two EditActionInfo entries.
    EXPECT_EQ(jd->c_FlowDescription->getParent(), jd);
    auto* source = As<qvjd_JobDescription>(tree);
    EXPECT_EQ(source->c_EditHistory->c_EditActionInfo.size(), 2u);

    // Excluding the base class leaves the derived classes in place.
    QV_XMLQNameSet lists{qvjd_FlowEdgeList::staticClassID(), qvjd_AssociatedFOperationSettings::staticClassID()};
    Tree copy2(tree->xboCloneExcluding(lists));
    auto* jd2 = As<qvjd_JobDescription>(copy2);
    ASSERT_TRUE(jd2);
    EXPECT_FALSE(jd2->c_FlowDescription->c_FlowEdgeList);
    const auto& ops = jd2->c_FlowDescription->c_FOperationList->c_FOperation;
    EXPECT_TRUE(ops[0]->c_AssociatedFOperationSettings);  // a BaseParameterSet
    EXPECT_FALSE(ops[0]->c_DifferentProcessingSetup[0]->c_AssociatedFOperationSettings);
}

// Cases: a Collaborator with only Name passes because Type starts as Customer. GridPosition has
// nothing required. An FOperation directly under FlowDescription is generic and unchecked, but
// inside FOperationList it is checked and fails.
TEST(QvjdDocument, ValidationChecksRequiredAttributesThenTypedChildren) {
    struct Case {
        std::string doc;
        bool valid;
    } cases[] = {
        {"<EditActionInfo" + kNs + "/>", false},
        {"<EditActionInfo" + kNs + " Operator=\"o\" Date=\"2024-01-01\" Time=\"10:00:00\"/>", true},
        {"<GridPosition" + kNs + "/>", true},
        {"<FOperationRef" + kNs + "/>", false},
        {"<FOperation" + kNs + " OperationVersion=\"1\" FOperationID=\"f\" FTPGroupRef=\"g\"/>", false},
        {"<Collaborator" + kNs + " Name=\"n\"/>", true},             // Type starts as "Customer"
        {"<Collaborator" + kNs + " Name=\"n\" Type=\"\"/>", false},  // an empty token is unset
        {"<ModifierList" + kNs + "><Modifier BasedOnModifierID=\"m\" FOperationID=\"f\"/></ModifierList>", false},
        {"<WunResource" + kNs + " WunResourceType=\"InputResource\" WunResourceOwnerOperation=\"o\"/>", false},
        {"<PostJobAction" + kNs + " DeletePeriod=\"Days\"><Archive/></PostJobAction>", false},
        {"<Options" + kNs + "><Milestones><JobFinished/></Milestones></Options>", false},
        {"<Options" + kNs + "><Policies/><ErrorHandling/><Revisions/><Milestones/></Options>", true},
        // Generic children are not visited.
        {"<FlowDescription" + kNs + "><FOperation/></FlowDescription>", true},
        {"<FlowDescription" + kNs + "><FOperationList><FOperation/></FOperationList></FlowDescription>", false},
        {"<JobDescription" + kNs + " JobDescType=\"JTManual\" JobID=\"j\"/>", false},
        {"<JobDescription" + kNs + " JobDescType=\"JTManual\" JobID=\"j\" PublicationType=\"p\">"
         "<Administration CompanyName=\"c\" SurevantAccountID=\"a\"><PortalInfo/></Administration></JobDescription>",
         false},
        {"<NotificationSpec" + kNs + "><NotificationButtons/><NotificationReceivers/></NotificationSpec>", true},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
}

TEST(QvjdDocument, AttributeNamesListRequiredAndSetOnes) {
    typedef std::vector<std::string> V;
    Tree op = Parse("<FOperation" + kNs + "/>");
    ASSERT_TRUE(op);
    // For FOperation, FOperationEnabled is listed through its start value, and the remaining names
    // are listed though none was given.
    EXPECT_EQ(AttributeNames(*op), (V{"qvjd:FOperationEnabled", "qvjd:OperationID", "qvjd:OperationVersion",
                                      "qvjd:FOperationID", "qvjd:FTPGroupRef"}));
    Tree resource = Parse("<WunResource" + kNs + " WunResourceIndex=\"0\" x=\"1\"/>");
    ASSERT_TRUE(resource);
    // WunResource lists its declared names, then the undeclared x under the qvjd prefix.
    // WunResourceKey has an object that is not set. WunRevisionNr has no object at all.
    EXPECT_EQ(AttributeNames(*resource), (V{"qvjd:WunResourceType", "qvjd:WunResourceKey", "qvjd:WunResourceIndex",
                                            "qvjd:WunResourceOwnerOperation", "qvjd:x"}));
    const XMLPD_Base* key = resource->xboGetAttribute(qvjd_WunResource::qn_WunResourceKey);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(key->IsSet());
    EXPECT_EQ(resource->xboGetAttribute(qvjd_WunResource::qn_WunRevisionNr), nullptr);
    Tree notification = Parse("<NotificationSpec" + kNs + "/>");
    EXPECT_TRUE(AttributeNames(*notification).empty());
}

TEST(QvjdDocument, EightBitStringsKeepTheLowByteOfEachUnit) {
    // U+0141 keeps its low byte 0x41 and U+00E9 keeps 0xE9, so GangedJobID reads as "J\x41\xe9".
    Tree tree = Parse(u8"<GangingInfo xmlns=\"jobdescription.xsd\" GangedJobID=\"J\u0141\u00e9\"/>");
    auto* info = As<qvjd_GangingInfo>(tree);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->m_GangedJobID.GetValue(), "J\x41\xe9");
}

TEST(QvjdDocument, ClearStripsUnknownPartsBelowTypedMembersOnly) {
    Tree tree = Parse("<FlowDescription" + kNs + " a=\"1\"><Stray/><FlowEdgeList b=\"2\"><FlowEdge LeftOpID=\"l\" "
                      "RightOpID=\"r\" c=\"3\"><Inner/></FlowEdge></FlowEdgeList></FlowDescription>");
    ASSERT_TRUE(tree);
    // This call removes the undeclared attributes a, b and c from the root and the typed
    // descendants. The generic Stray and Inner elements stay.
    tree->xboClear(true, false);
    EXPECT_EQ(Text(*tree), Lines({"<FlowDescription xmlns=\"file:///jobdescription.xsd\">",
                                  "\t<FlowEdgeList>",
                                  "\t\t<FlowEdge LeftOpID=\"l\" RightOpID=\"r\">",
                                  "\t\t\t<Inner/>",
                                  "\t\t</FlowEdge>",
                                  "\t</FlowEdgeList>",
                                  "\t<Stray/>",
                                  "</FlowDescription>"}));
    // This call drops the root from two children to one.
    tree->xboClear(false, true);
    EXPECT_EQ(tree->xboGetChildCount(), 1u);
}

TEST(QvjdDocument, ARefusedBooleanEndsTheParseWithTheIntegerZero) {
    // The booleans "yes", "True" and "1" each end the parse, whether on the root, on
    // Administration or on a nested FlowEdge.
    for (const std::string& doc : {"<JobDescription" + kNs + " JobHold=\"yes\"/>",
                                   "<Administration" + kNs + " BrantleAccount=\"True\"/>",
                                   "<FlowEdgeList" + kNs + "><FlowEdge HVRouting=\"1\"/></FlowEdgeList>"}) {
        EXPECT_TRUE(Refused(doc)) << doc;
    }
}

TEST(QvjdDocument, TruncatedBinaryJobDescriptionsFailCleanly) {
    // Every truncation of the plain binary form of the whole fixture: typed
    // intake, first-set values, derived classes and children of other schemas
    // meet partial trees. Each attempt gives null or throws; the sanitizer
    // build checks reads and leaks of the partly built objects.
    Tree tree = Parse(ReadData("qvjd_all_classes.xml"));
    ASSERT_TRUE(tree);
    const std::string good = Binary(*tree, false);
    // Each cut from 0 bytes to one short of the full length is tried. Throwing is an accepted
    // outcome, so the catch swallows it, and a null tree is the only other result allowed.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        try {
            EXPECT_FALSE(Parse(good.substr(0, cut))) << cut;
        } catch (...) {
        }
    }
}
