// What the five task and operation schema units leave behind at load:
// namespaces, class registrations in declaration order, name globals and
// enumeration constants.
#include <vector>

#include "SchemaTestSupport.h"
#include "schemas/tasks/qvac.h"
#include "schemas/tasks/qvop.h"
#include "schemas/tasks/tpcl.h"
#include "schemas/tasks/tpgr.h"
#include "schemas/tasks/ttd.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

namespace {

struct Registered {
    const char* element;  // qualified
    const int32_t* registrationID;
    const QV_XMLQName& (*staticClassID)();
};

#define QV_REG(cls, element) {element, &cls::registrationID, &cls::staticClassID}

struct Schema {
    const char* prefix;
    const char* nameSpace;
    std::vector<Registered> classes;  // in declaration order
};

const std::vector<Schema>& Schemas() {
    static const std::vector<Schema> schemas = {
        {"tpcl",
         "taskprocclass.xsd",
         {QV_REG(tpcl_TaskProcClass, "tpcl:TaskProcClass"), QV_REG(tpcl_PRCategory, "tpcl:PRCategory"),
          QV_REG(tpcl_PRCategoryList, "tpcl:PRCategoryList"), QV_REG(tpcl_JMFResourceList, "tpcl:JMFResourceList"),
          QV_REG(tpcl_GroupID, "tpcl:GroupID"), QV_REG(tpcl_ResourceSharingGroup, "tpcl:ResourceSharingGroup"),
          QV_REG(tpcl_VersionInfo, "tpcl:VersionInfo"),
          QV_REG(tpcl_ThirdPartyVersionInfo, "tpcl:ThirdPartyVersionInfo")}},
        {"tpgr",
         "tpgroup.xsd",
         {QV_REG(tpgr_TPGroup, "tpgr:TPGroup"), QV_REG(tpgr_OperationMember, "tpgr:OperationMember"),
          QV_REG(tpgr_OperationFlow, "tpgr:OperationFlow"), QV_REG(tpgr_OperationFlowEdge, "tpgr:OperationFlowEdge"),
          QV_REG(tpgr_OperationOverride, "tpgr:OperationOverride"),
          QV_REG(tpgr_OperationOverrideList, "tpgr:OperationOverrideList"), QV_REG(tpgr_ThreadID, "tpgr:ThreadID"),
          QV_REG(tpgr_ActionNotAllowed, "tpgr:ActionNotAllowed"),
          QV_REG(tpgr_ActionNotAllowedList, "tpgr:ActionNotAllowedList"),
          QV_REG(tpgr_ConnectorList, "tpgr:ConnectorList"),
          QV_REG(tpgr_RequiredOperationParams, "tpgr:RequiredOperationParams"),
          QV_REG(tpgr_RequiredOperationParam, "tpgr:RequiredOperationParam"),
          QV_REG(tpgr_ConnectionRestrictions, "tpgr:ConnectionRestrictions"),
          QV_REG(tpgr_AllowedConnection, "tpgr:AllowedConnection")}},
        {"ttd",
         "taskdescription.xsd",
         {QV_REG(ttd_TaskDescription, "ttd:TaskDescription"), QV_REG(ttd_JobContents, "ttd:JobContents"),
          QV_REG(ttd_TaskOperationList, "ttd:TaskOperationList"), QV_REG(ttd_TaskOperation, "ttd:TaskOperation"),
          QV_REG(ttd_TaskOpWunList, "ttd:TaskOpWunList"), QV_REG(ttd_TaskOpWun, "ttd:TaskOpWun"),
          QV_REG(ttd_InputWunList, "ttd:InputWunList"), QV_REG(ttd_OutputWunList, "ttd:OutputWunList"),
          QV_REG(ttd_TpWunResource, "ttd:TpWunResource"), QV_REG(ttd_WunID, "ttd:WunID"),
          QV_REG(ttd_OperationFlow, "ttd:OperationFlow"), QV_REG(ttd_OperationFlowEdge, "ttd:OperationFlowEdge")}},
        {"qvop",
         "operation.xsd",
         {QV_REG(qvop_Operation, "qvop:Operation"), QV_REG(qvop_Connector, "qvop:Connector"),
          QV_REG(qvop_DefaultUI, "qvop:DefaultUI"), QV_REG(qvop_ConnectorData, "qvop:ConnectorData"),
          QV_REG(qvop_ConnectorRestriction, "qvop:ConnectorRestriction"), QV_REG(qvop_In, "qvop:In"),
          QV_REG(qvop_Out, "qvop:Out"), QV_REG(qvop_ConnectorRestrictionList, "qvop:ConnectorRestrictionList")}},
        {"qvac", "actions.xsd", {QV_REG(qvac_Action, "qvac:Action"), QV_REG(qvac_Host, "qvac:Host")}},
    };
    return schemas;
}

#undef QV_REG

}  // namespace

TEST(TasksRegistration, EveryElementIsRegisteredInDeclarationOrderAndParsesAsItsClass) {
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    for (const Schema& s : Schemas()) {
        SCOPED_TRACE(s.prefix);
        const int32_t first = *s.classes.front().registrationID;
        for (std::size_t i = 0; i < s.classes.size(); ++i) {
            const Registered& r = s.classes[i];
            SCOPED_TRACE(r.element);
            const QV_XMLQName name = QV_XMLNameSpaceMgr::instance().getNameFromText(r.element);
            EXPECT_EQ(r.staticClassID(), name);
            EXPECT_EQ(PrefixOf(name), s.prefix);
            EXPECT_TRUE(registry.findXMLFactory(name) && registry.findBinaryFactory(name));
            // One unit registers its classes in one uninterrupted run.
            EXPECT_EQ(*r.registrationID, first + static_cast<int32_t>(i));
            const std::string local = std::string(r.element).substr(std::string(r.element).find(':') + 1);
            for (const std::string& doc :
                 {"<" + local + " xmlns=\"" + s.nameSpace + "\"/>",
                  "<p:" + local + " xmlns:p=\"file:///" + s.nameSpace + "\"/>"})
                ASSERT_NO_FATAL_FAILURE(ExpectReadAs(doc, name));
        }
    }
}

TEST(TasksRegistration, EachClassHasItsOwnNameGlobalsAndEqualTextsGiveEqualNames) {
    // A name used by several classes: one global per class, all equal.
    EXPECT_EQ(tpcl_VersionInfo::qn_CheckSum, tpcl_ThirdPartyVersionInfo::qn_CheckSum);
    EXPECT_NE(&tpcl_VersionInfo::qn_CheckSum, &tpcl_ThirdPartyVersionInfo::qn_CheckSum);
    EXPECT_EQ(tpcl_VersionInfo::qn_EncryptionKey, tpcl_ThirdPartyVersionInfo::qn_EncryptionKey);
    EXPECT_EQ(tpgr_OperationMember::qn_OperationID, tpgr_OperationOverride::qn_OperationID);
    EXPECT_EQ(tpgr_OperationMember::qn_OperationID, tpgr_RequiredOperationParam::qn_OperationID);
    EXPECT_EQ(tpgr_TPGroup::qn_TPGroupType, tpgr_AllowedConnection::qn_TPGroupType);
    // Attribute and element of one name are one qualified name.
    EXPECT_EQ(tpgr_ThreadID::qn_ThreadID, tpgr_ThreadID::classID);
    EXPECT_EQ(qvop_Connector::qn_ConnectorData, qvop_ConnectorData::classID);
    // Letter case makes names distinct; the leading underscore is kept.
    EXPECT_NE(ttd_WunID::qn_wunID, ttd_WunID::classID);
    EXPECT_EQ(QNameToString(ttd_JobContents::qn_U_Operator), "ttd:_Operator");
    EXPECT_EQ(QNameToString(tpcl_TaskProcClass::qn_SyncJMFResourcesByUserAction),
              "tpcl:SyncJMFResourcesByUserAction");
    EXPECT_EQ(QNameToString(qvac_Action::qn_DNTranslationID), "qvac:DNTranslationID");
    // Equal local names in two schemas are different names.
    EXPECT_NE(tpcl_TaskProcClass::qn_TPType, tpgr_TPGroup::qn_TPType);
    EXPECT_NE(ttd_OperationFlow::classID, tpgr_OperationFlow::classID);
}

TEST(TasksRegistration, EnumerationConstantsHoldTheirTokens) {
    const struct {
        const XMLPD_NMTOKEN& constant;
        const char* text;
    } cases[] = {
        {tpcl_TaskProcClass::en_TPType_In, "In"},
        {tpcl_TaskProcClass::en_TPType_Press, "Press"},
        {tpcl_TaskProcClass::en_TPType_Unknown, "Unknown"},
        {tpcl_TaskProcClass::en_DynamicCapabilities_None, "None"},
        {tpcl_TaskProcClass::en_DynamicCapabilities_AutomaticByJDF, "AutomaticByJDF"},
        {tpgr_TPGroup::en_TPType_Proc, "Proc"},
        {tpgr_TPGroup::en_GroupType_System, "System"},
        {tpgr_TPGroup::en_GroupConstitution_Hetereogeneous, "Hetereogeneous"},
        {tpgr_ActionNotAllowed::en_ActionName_manualhold, "manualhold"},
        {tpgr_ActionNotAllowed::en_ActionName_waitforresults, "waitforresults"},
        {tpgr_ActionNotAllowed::en_ActionName_Unknown, "Unknown"},
        {tpgr_AllowedConnection::en_ConnectionType_Out, "Out"},
        {qvop_Operation::en_ProcUnitType_O2M, "O2M"},
        {qvop_Operation::en_InputStorageType_All, "All"},
        {qvop_Connector::en_ConnectorData_1Bit, "1Bit"},
        {qvop_Connector::en_ConnectorData_Raster, "Raster"},
        {qvop_Connector::en_ConnectorType_In, "In"},
        {qvac_Action::en_ActionType_ManageResult, "ManageResult"},
        {qvac_Host::en_HostType_RunList, "RunList"},
        {qvac_Host::en_HostType_Unknown, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(AtomText(c.constant.GetValue()), c.text);
    // The same token is the same atom, whichever schema holds the constant.
    EXPECT_EQ(tpcl_TaskProcClass::en_TPType_Out.GetValue(), qvop_Connector::en_ConnectorType_Out.GetValue());
}
