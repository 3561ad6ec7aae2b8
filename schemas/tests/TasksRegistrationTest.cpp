// What the five task and operation schema units leave behind at load:
// namespaces, class registrations in declaration order, name globals and
// enumeration constants.
#include <vector>

#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/tasks/qvac.h"
#include "schemas/tasks/qvop.h"
#include "schemas/tasks/tpcl.h"
#include "schemas/tasks/tpgr.h"
#include "schemas/tasks/ttd.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

namespace {

const std::vector<RegisteredSchema>& Schemas() {
    static const std::vector<RegisteredSchema> schemas = {
        {"tpcl",
         "taskprocclass.xsd",
         {SCHEMA_REG(tpcl_TaskProcClass, "tpcl:TaskProcClass"), SCHEMA_REG(tpcl_PRCategory, "tpcl:PRCategory"),
          SCHEMA_REG(tpcl_PRCategoryList, "tpcl:PRCategoryList"),
          SCHEMA_REG(tpcl_JMFResourceList, "tpcl:JMFResourceList"), SCHEMA_REG(tpcl_GroupID, "tpcl:GroupID"),
          SCHEMA_REG(tpcl_ResourceSharingGroup, "tpcl:ResourceSharingGroup"),
          SCHEMA_REG(tpcl_VersionInfo, "tpcl:VersionInfo"),
          SCHEMA_REG(tpcl_ThirdPartyVersionInfo, "tpcl:ThirdPartyVersionInfo")}},
        {"tpgr",
         "tpgroup.xsd",
         {SCHEMA_REG(tpgr_TPGroup, "tpgr:TPGroup"), SCHEMA_REG(tpgr_OperationMember, "tpgr:OperationMember"),
          SCHEMA_REG(tpgr_OperationFlow, "tpgr:OperationFlow"),
          SCHEMA_REG(tpgr_OperationFlowEdge, "tpgr:OperationFlowEdge"),
          SCHEMA_REG(tpgr_OperationOverride, "tpgr:OperationOverride"),
          SCHEMA_REG(tpgr_OperationOverrideList, "tpgr:OperationOverrideList"),
          SCHEMA_REG(tpgr_ThreadID, "tpgr:ThreadID"), SCHEMA_REG(tpgr_ActionNotAllowed, "tpgr:ActionNotAllowed"),
          SCHEMA_REG(tpgr_ActionNotAllowedList, "tpgr:ActionNotAllowedList"),
          SCHEMA_REG(tpgr_ConnectorList, "tpgr:ConnectorList"),
          SCHEMA_REG(tpgr_RequiredOperationParams, "tpgr:RequiredOperationParams"),
          SCHEMA_REG(tpgr_RequiredOperationParam, "tpgr:RequiredOperationParam"),
          SCHEMA_REG(tpgr_ConnectionRestrictions, "tpgr:ConnectionRestrictions"),
          SCHEMA_REG(tpgr_AllowedConnection, "tpgr:AllowedConnection")}},
        {"ttd",
         "taskdescription.xsd",
         {SCHEMA_REG(ttd_TaskDescription, "ttd:TaskDescription"), SCHEMA_REG(ttd_JobContents, "ttd:JobContents"),
          SCHEMA_REG(ttd_TaskOperationList, "ttd:TaskOperationList"),
          SCHEMA_REG(ttd_TaskOperation, "ttd:TaskOperation"), SCHEMA_REG(ttd_TaskOpWunList, "ttd:TaskOpWunList"),
          SCHEMA_REG(ttd_TaskOpWun, "ttd:TaskOpWun"), SCHEMA_REG(ttd_InputWunList, "ttd:InputWunList"),
          SCHEMA_REG(ttd_OutputWunList, "ttd:OutputWunList"), SCHEMA_REG(ttd_TpWunResource, "ttd:TpWunResource"),
          SCHEMA_REG(ttd_WunID, "ttd:WunID"), SCHEMA_REG(ttd_OperationFlow, "ttd:OperationFlow"),
          SCHEMA_REG(ttd_OperationFlowEdge, "ttd:OperationFlowEdge")}},
        {"qvop",
         "operation.xsd",
         {SCHEMA_REG(qvop_Operation, "qvop:Operation"), SCHEMA_REG(qvop_Connector, "qvop:Connector"),
          SCHEMA_REG(qvop_DefaultUI, "qvop:DefaultUI"), SCHEMA_REG(qvop_ConnectorData, "qvop:ConnectorData"),
          SCHEMA_REG(qvop_ConnectorRestriction, "qvop:ConnectorRestriction"), SCHEMA_REG(qvop_In, "qvop:In"),
          SCHEMA_REG(qvop_Out, "qvop:Out"),
          SCHEMA_REG(qvop_ConnectorRestrictionList, "qvop:ConnectorRestrictionList")}},
        {"qvac", "actions.xsd", {SCHEMA_REG(qvac_Action, "qvac:Action"), SCHEMA_REG(qvac_Host, "qvac:Host")}},
    };
    return schemas;
}

}  // namespace

// The five schemas list 8, 14, 12, 8 and 2 classes. Each class is parsed under a default namespace
// and under a prefix, and both are read back from compressed binary.
TEST(TasksRegistration, EveryElementIsRegisteredInDeclarationOrderAndParsesAsItsClass) {
    for (const RegisteredSchema& s : Schemas()) ExpectRegistered(s);
}

TEST(TasksRegistration, EachClassHasItsOwnNameGlobalsAndEqualTextsGiveEqualNames) {
    // A name used by several classes: one global per class, all equal.
    EXPECT_EQ(tpcl_VersionInfo::qn_CheckSum, tpcl_ThirdPartyVersionInfo::qn_CheckSum);
    // Equal values but distinct objects, so each class keeps its own global rather than sharing
    // one.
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
    // The global qn_U_Operator stands for the text "_Operator", keeping the leading underscore.
    EXPECT_EQ(QNameToString(ttd_JobContents::qn_U_Operator), "ttd:_Operator");
    EXPECT_EQ(QNameToString(tpcl_TaskProcClass::qn_SyncJMFResourcesByUserAction),
              "tpcl:SyncJMFResourcesByUserAction");
    EXPECT_EQ(QNameToString(qvac_Action::qn_DNTranslationID), "qvac:DNTranslationID");
    // Equal local names in two schemas are different names.
    EXPECT_NE(tpcl_TaskProcClass::qn_TPType, tpgr_TPGroup::qn_TPType);
    EXPECT_NE(ttd_OperationFlow::classID, tpgr_OperationFlow::classID);
}

TEST(TasksRegistration, EnumerationConstantsHoldTheirTokens) {
    // The constant field is a reference, so each case checks the class's own static object, not a
    // copy of it.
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
    // Each constant's atom must read back as exactly its token, including the odd casing and
    // spelling used in the schema, such as "Hetereogeneous".
    for (const auto& c : cases) EXPECT_EQ(AtomText(c.constant.GetValue()), c.text);
    // The same token is the same atom, whichever schema holds the constant.
    EXPECT_EQ(tpcl_TaskProcClass::en_TPType_Out.GetValue(), qvop_Connector::en_ConnectorType_Out.GetValue());
}
