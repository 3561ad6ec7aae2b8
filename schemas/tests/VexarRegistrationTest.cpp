// What the schema unit leaves behind at load: namespace, registrations,
// name globals and enumeration constants.
#include "schemas/tests/SchemaTestSupport.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

TEST(VexarRegistration, EveryElementHasBothFactoriesAndNoOtherNameDoes) {
    // All 52 names must have both an XML and a binary factory. Reading each as an empty element
    // must build that exact class, including base classes such as ParamValue.
    static const char* const elements[] = {
        "Version", "UILayout", "UIEntry", "UIField", "UIGroup", "UITranslation", "VEXARUIDescription",
        "ParamValue", "ParamTupleList", "ParamTuple", "ParamValue_Time", "ParamValue_Date",
        "ParamValue_DateTime", "ParamValue_Binary", "ParamValue_AnsiString", "ParamValue_String",
        "ParamValue_Real", "ParamValue_Integer", "ParamValue_Boolean", "ParamValue_URI", "ParamValue_XYPair",
        "VEXARDataDescription", "VEXARDefaultValues", "VEXARValidationDescription", "ParamNameList", "ParamName",
        "ValidationConstraint", "Dependency", "ParamValidation", "ParamValidation_Integer",
        "ParamValidation_String", "ParamValueList", "ParamValidation_Real", "CustomBase", "UnitList", "Unit",
        "VariableList", "OptionTranslation", "OptionTranslationEntry", "DependencyEntry", "DependencyTrigger",
        "VEXARDependencyDescription", "VEXARDescription", "ParamValue_Token", "VEXARMetaData",
        "ParamValidation_List", "LookupValueList", "LookupSource", "LookupTranslation", "LookupValue",
        "VEXARExternalDependencyDescription", "ExternalDependency"};
    // Keeps this list in step with the 52 classes the conversion test expects.
    ASSERT_EQ(sizeof elements / sizeof elements[0], 52u);
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    for (const char* e : elements) {
        SCOPED_TRACE(e);
        const QV_XMLQName name = QV_XMLNameSpaceMgr::instance().getNameFromText(("vexar:" + std::string(e)).c_str());
        QV_XMLFactoryFn xml = registry.findXMLFactory(name);
        QV_QuorinFactoryFn bin = registry.findBinaryFactory(name);
        ASSERT_TRUE(xml && bin);
        // An element named after a base class is built as that class.
        ASSERT_NO_FATAL_FAILURE(ExpectReadAs("<" + std::string(e) + " xmlns=\"Vexar.xsd\"/>", name));
    }
    const QV_XMLQName other = QV_XMLNameSpaceMgr::instance().getNameFromText("vexar:ParamValue_Float");
    // A name that follows the same pattern but is not in the list has neither factory.
    EXPECT_FALSE(registry.findXMLFactory(other) || registry.findBinaryFactory(other));
}

TEST(VexarRegistration, NameGlobalsAreDistinctButEqualAcrossClasses) {
    // The ParamName class ID equals the tuple's ParamName attribute name. Each class keeps its own
    // qn_ParamName object at its own address, but the values are equal.
    EXPECT_EQ(vexar_ParamName::classID, vexar_ParamTuple::qn_ParamName);
    EXPECT_EQ(vexar_UIField::qn_ParamName, vexar_UIGroup::qn_ParamName);
    EXPECT_NE(&vexar_UIField::qn_ParamName, &vexar_UIGroup::qn_ParamName);
    EXPECT_EQ(QNameToString(vexar_CustomBase::qn_uiType), "vexar:uiType");
    EXPECT_EQ(QNameToString(vexar_UILayout::qn_Ipadx), "vexar:Ipadx");
    // staticClassID and classID give the same QName.
    EXPECT_EQ(vexar_ParamValueList::staticClassID(), vexar_ParamValueList::classID);
    EXPECT_EQ(QNameToString(vexar_VEXARDescription::staticClassID()), "vexar:VEXARDescription");
}

TEST(VexarRegistration, EnumerationConstantsAreInternedTokens) {
    // Each enumeration constant holds an atom whose text is exactly the token.
    EXPECT_EQ(AtomText(vexar_UIField::en_PresentationType_COLLAPSEBTN.GetValue()), "COLLAPSEBTN");
    EXPECT_EQ(AtomText(vexar_UIGroup::en_PresentationType_Unknown.GetValue()), "Unknown");
    EXPECT_EQ(AtomText(vexar_UILayout::en_Fill_VERTICAL.GetValue()), "VERTICAL");
    EXPECT_EQ(AtomText(vexar_Unit::en_UnitName_micron.GetValue()), "micron");
    // Tokens are never checked against them: any token is kept as read.
    EXPECT_EQ(Rewrite("<UIGroup xmlns=\"Vexar.xsd\" PresentationType=\"tabview\"/>"),
              Lines({"<UIGroup xmlns=\"file:///Vexar.xsd\" PresentationType=\"tabview\" EditLevel=\"5\" "
                     "ShowLevel=\"5\" EditContext=\"-1\" ShowContext=\"-1\">",
                     "</UIGroup>"}));
}

TEST(VexarRegistration, ClassesRegisterInOneUninterruptedSequence) {
    // IDs are consecutive in the same order as the element list. Version is at position 0, UIEntry
    // and UIField are at 2 and 3, ParamValue_Token is at 43 and ExternalDependency is at 51, last
    // of the 52.
    EXPECT_EQ(vexar_UILayout::registrationID, vexar_Version::registrationID + 1);
    EXPECT_EQ(vexar_UIField::registrationID, vexar_UIEntry::registrationID + 1);
    EXPECT_EQ(vexar_ParamValue_Token::registrationID, vexar_Version::registrationID + 43);
    EXPECT_EQ(vexar_ExternalDependency::registrationID, vexar_Version::registrationID + 51);
}
