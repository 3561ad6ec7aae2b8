// What the job description unit leaves behind at load: namespace,
// registrations in declaration order, name globals and the sixteen value sets.
#include <string>
#include <typeinfo>
#include <vector>

#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/jobs/qvjd.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

namespace {

// Declaration order, which is also the order of registration.
const char* const kElements[] = {
    "Modifier", "ModifierList", "FOperationSettings", "FOperation", "GridPosition", "FTPGroup", "FTPGroupList",
    "FlowEdge", "FlowEdgeList", "FlowDescription", "JobInfo", "JobDescription", "FActionList", "FAction",
    "FOperationList", "FOperationRef", "ThreadID", "WunList", "Wun", "WunResourceList", "WunResource",
    "WunSettings", "WunResourceSettings", "Administration", "JobDescriptionSource", "JDFInfo", "GangingInfos",
    "GangingInfo", "Company", "Options", "Milestones", "PostJobAction", "InputChannels", "IntermediateResults",
    "Notifications", "JobFinished", "InputAvailable", "ProcessSettings", "AutomaticDelete", "KeepAtLeast",
    "DiskSpaceLowDelete", "Archive", "FAssociated", "AssociatedFOperationSettings", "BaseParameterSet",
    "DerivedParameterSet", "Revisions", "DerivedParameterSetList", "Version", "Policies", "ErrorHandling",
    "MetaData", "NotificationSpecList", "NotificationSpec", "NotificationButtons", "NotificationReceivers",
    "InputWunResourceIDList", "OutputWunResourceIDList", "WunResourceID", "DifferentProcessingSetup",
    "EditHistory", "EditActionInfo", "JDFUpdate", "VersioningSetup", "Collaborators", "Collaborator",
    "PortalInfo", "ExtraSettings"};

// Resolves "prefix:local" text through the namespace manager singleton. For example,
// "qvjd:Modifier" gives the same name that the registry and the class IDs use, so it can be passed
// straight to the factory lookups.
QV_XMLQName Name(const std::string& text) { return QV_XMLNameSpaceMgr::instance().getNameFromText(text.c_str()); }

// Collects each constant's token text in the order of the list, so a whole value set can be
// compared with a vector of strings in one assertion. Each entry is dereferenced without a check,
// so it must be the address of a real constant.
std::vector<std::string> Texts(std::initializer_list<const XMLPD_NMTOKEN*> set) {
    std::vector<std::string> out;
    for (const XMLPD_NMTOKEN* c : set) out.push_back(AtomText(c->GetValue()));
    return out;
}

}  // namespace

// For each name in the table, both the XML and the binary factory must be found. An empty element
// in the default namespace "jobdescription.xsd" must then read back as that class when it is the
// whole document.
TEST(QvjdRegistration, EveryElementIsRegisteredWithBothFactoriesAndBuildsItsOwnClass) {
    // The count ties the table to the registration ID offsets in the next test. Adding or dropping
    // a name without updating 68 fails here before any lookup.
    ASSERT_EQ(sizeof kElements / sizeof kElements[0], 68u);
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    for (const char* e : kElements) {
        SCOPED_TRACE(e);
        // The registry is keyed by qualified names, so the bare element name gets the "qvjd:"
        // prefix before lookup.
        const QV_XMLQName name = Name(std::string("qvjd:") + e);
        ASSERT_TRUE(registry.findXMLFactory(name) && registry.findBinaryFactory(name));
        // Any registered element may stand as a document root, in either form.
        ASSERT_NO_FATAL_FAILURE(ExpectReadAs("<" + std::string(e) + " xmlns=\"jobdescription.xsd\"/>", name));
    }
    // A misspelt name has no registration and becomes a generic node.
    const QV_XMLQName misspelt = Name("qvjd:FOperations");
    // Joined with || so that a stray registration under either factory alone fails the
    // expectation.
    EXPECT_FALSE(registry.findXMLFactory(misspelt) || registry.findBinaryFactory(misspelt));
    // Parsing still succeeds for an unregistered element, and its attribute does not make it
    // typed.
    Tree generic = Parse("<FOperations xmlns=\"jobdescription.xsd\" OperationID=\"x\"/>");
    ASSERT_TRUE(generic);
    // typeid on the dereferenced pointer compares the dynamic type exactly, so a subclass of the
    // generic DOM node would not pass.
    EXPECT_EQ(typeid(*generic), typeid(QV_XMLBasedObject_DOM));
}

// IDs rise by one per class in table order: Modifier is index 0, ModifierList 1, JobDescription
// 11, AssociatedFOperationSettings 43, BaseParameterSet 44 and ExtraSettings 67, the last of 68.
// Inserting a class anywhere shifts every later ID.
TEST(QvjdRegistration, ClassesRegisterInDeclarationOrderInOneSequence) {
    EXPECT_EQ(qvjd_ModifierList::registrationID, qvjd_Modifier::registrationID + 1);
    EXPECT_EQ(qvjd_JobDescription::registrationID, qvjd_Modifier::registrationID + 11);
    EXPECT_EQ(qvjd_AssociatedFOperationSettings::registrationID, qvjd_Modifier::registrationID + 43);
    EXPECT_EQ(qvjd_BaseParameterSet::registrationID, qvjd_Modifier::registrationID + 44);
    EXPECT_EQ(qvjd_ExtraSettings::registrationID, qvjd_Modifier::registrationID + 67);
}

TEST(QvjdRegistration, PrefixNamesTheJobDescriptionNamespace) {
    const QV_XMLQName id = qvjd_JobDescription::staticClassID();
    // A name without a namespace has a null namespace, so this is checked before getPrefix is
    // called on it.
    ASSERT_NE(id.getNameSpace(), nullptr);
    EXPECT_EQ(AtomText(id.getNameSpace()->getPrefix()), "qvjd");
    EXPECT_EQ(QNameToString(id), "qvjd:JobDescription");
    // The comparison is by pointer, so any local name under the prefix must share the one
    // namespace object.
    EXPECT_EQ(Name("qvjd:Anything").getNameSpace(), id.getNameSpace());
    // The bare schema file name and a file URL that differs from it in case both map to this
    // namespace. The prefix "j" shows that the mapping comes from the URI declared in the
    // document, not from the prefix written there.
    for (const char* declared : {"jobdescription.xsd", "file:///JobDescription.XSD"}) {
        SCOPED_TRACE(declared);
        Tree tree = Parse(std::string("<j:JobInfo xmlns:j=\"") + declared + "\" j:Jobname=\"n\"/>");
        auto* info = As<qvjd_JobInfo>(tree);
        ASSERT_TRUE(info);
        // The job name is compared with a UTF-16 literal, so it is held as wide text and not as an
        // interned token.
        EXPECT_EQ(info->m_Jobname.GetValue(), u"n");
    }
}

TEST(QvjdRegistration, NameGlobalsExistPerClassAndEqualAcrossClasses) {
    EXPECT_EQ(QNameToString(qvjd_Collaborator::qn_Name), "qvjd:Name");
    // Equal by value, yet the next line shows that each declaring class owns a separate object.
    EXPECT_EQ(qvjd_Collaborator::qn_Name, qvjd_JobDescriptionSource::qn_Name);
    EXPECT_NE(&qvjd_Collaborator::qn_Name, &qvjd_JobDescriptionSource::qn_Name);
    EXPECT_EQ(qvjd_FOperation::qn_FOperationID, qvjd_Modifier::qn_FOperationID);
    EXPECT_EQ(qvjd_FOperationRef::qn_XPos, qvjd_GridPosition::qn_XPos);
    // Attribute names that equal their element's name.
    EXPECT_EQ(qvjd_Archive::qn_Archive, qvjd_Archive::classID);
    EXPECT_EQ(qvjd_ThreadID::qn_ThreadID, qvjd_ThreadID::classID);
    EXPECT_EQ(qvjd_WunResourceID::qn_WunResourceID, qvjd_WunResource::qn_WunResourceID);
    // A leading underscore in the attribute appears as "U_" in the member name, while the name
    // text keeps "_private".
    EXPECT_EQ(QNameToString(qvjd_Collaborator::qn_U_private), "qvjd:_private");
    EXPECT_EQ(QNameToString(qvjd_NotificationSpec::qn_short_discription), "qvjd:short_discription");
}

TEST(QvjdRegistration, ValueSetsHoldTheirTokensInOrderEndingWithUnknown) {
    typedef std::vector<std::string> V;
    EXPECT_EQ(Texts({&qvjd_ModifierList::en_AutoDeleteTime_ResultCreated, &qvjd_ModifierList::en_AutoDeleteTime_Unknown}),
              (V{"ResultCreated", "Unknown"}));
    EXPECT_EQ(Texts({&qvjd_JobInfo::en_SubmitterType_JTManual, &qvjd_JobInfo::en_SubmitterType_JTChannel,
                     &qvjd_JobInfo::en_SubmitterType_JTAutomatic, &qvjd_JobInfo::en_SubmitterType_Unknown}),
              (V{"JTManual", "JTChannel", "JTAutomatic", "Unknown"}));
    EXPECT_EQ(Texts({&qvjd_JobDescription::en_JobDescType_JTMOX, &qvjd_JobDescription::en_JobDescType_JTNewsPaper,
                     &qvjd_JobDescription::en_JobDescSubtype_Zorvak,
                     &qvjd_JobDescription::en_JobDescSubtype_WebGrowth}),
              (V{"JTMOX", "JTNewsPaper", "Zorvak", "WebGrowth"}));
    EXPECT_EQ(Texts({&qvjd_Wun::en_WunStatus_Reprocessable, &qvjd_WunResource::en_WunResourceType_OutputResource,
                     &qvjd_PostJobAction::en_DeletePeriod_Hours, &qvjd_InputChannels::en_DeactivateEvent_AllProofsApproved,
                     &qvjd_Archive::en_ResultsType_NoResults, &qvjd_JDFUpdate::en_JDFUpdatePolicy_DenyAndInform,
                     &qvjd_Collaborator::en_Type_Printer}),
              (V{"Reprocessable", "OutputResource", "Hours", "AllProofsApproved", "NoResults", "DenyAndInform",
                 "Printer"}));
    // Sets of equal values are groups of their own, over the same atoms.
    EXPECT_NE(&qvjd_JobFinished::en_NoticePeriod_Days, &qvjd_InputAvailable::en_NoticePeriod_Days);
    // == compares the tokens, so "Days" constants from different sets are equal even though they
    // are separate objects, as the address check above shows.
    EXPECT_TRUE(qvjd_JobFinished::en_NoticePeriod_Days == qvjd_KeepAtLeast::en_KeepPeriod_Days);
    EXPECT_TRUE(qvjd_AutomaticDelete::en_AutoDeleteTime_ResultCreated ==
                qvjd_ModifierList::en_AutoDeleteTime_ResultCreated);
    // The AutoDeletePeriod set also ends with "Unknown", like the other sets.
    EXPECT_EQ(AtomText(qvjd_AutomaticDelete::en_AutoDeletePeriod_Unknown.GetValue()), "Unknown");
}

TEST(QvjdRegistration, TokensOutsideTheirSetAreKeptAsRead) {
    EXPECT_EQ(Rewrite("<Wun xmlns=\"jobdescription.xsd\" WunKey=\"k\" WunStatus=\"Paused\"/>"),
              Lines({"<Wun xmlns=\"file:///jobdescription.xsd\" WunKey=\"k\" WunStatus=\"Paused\">", "</Wun>"}));
    // "Days" belongs to other sets but not to AutoDeleteTime, and it survives as read.
    EXPECT_EQ(Rewrite("<ModifierList xmlns=\"jobdescription.xsd\" AutoDeleteTime=\"Days\"/>"),
              Lines({"<ModifierList xmlns=\"file:///jobdescription.xsd\" AutoDeleteTime=\"Days\">",
                     "</ModifierList>"}));
    // A lowercase "unknown" is not taken as the set's "Unknown" and is kept as written. Here the
    // empty element self-closes, unlike the two above.
    EXPECT_EQ(Rewrite("<JDFUpdate xmlns=\"jobdescription.xsd\" JDFUpdatePolicy=\"unknown\"/>"),
              Lines({"<JDFUpdate xmlns=\"file:///jobdescription.xsd\" JDFUpdatePolicy=\"unknown\"/>"}));
}
