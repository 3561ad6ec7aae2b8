// What the category, resource, component and translation schema units leave
// behind at load: namespaces, class registrations in table order, name
// globals and enumeration constants.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/catpack.h"
#include "schemas/packages/comdat.h"
#include "schemas/packages/comview.h"
#include "schemas/packages/cs.h"
#include "schemas/packages/procres.h"
#include "schemas/packages/respack.h"
#include "schemas/packages/trans.h"
#include "xml/inc/QV_XMLNameSpace.h"

using namespace schematest;

namespace {

// Built once on first call and shared by the tests. Each entry gives a schema's prefix, its
// namespace as written in documents, and its classes with the prefixed names they must register
// under.
const std::vector<RegisteredSchema>& Schemas() {
    // Entries list classes in registration order, so comview's group comes before the view itself.
    // The procres and cs namespaces are bare names rather than .xsd file names.
    static const std::vector<RegisteredSchema> schemas = {
        {"catpack",
         "CategoryPackage.xsd",
         {SCHEMA_REG(catpack_CategoryPackage, "catpack:CategoryPackage"),
          SCHEMA_REG(catpack_CategoryDescriptionEntry, "catpack:CategoryDescriptionEntry"),
          SCHEMA_REG(catpack_CategoryDescription, "catpack:CategoryDescription"),
          SCHEMA_REG(catpack_ColumnInfo, "catpack:ColumnInfo"), SCHEMA_REG(catpack_ColumnEntry, "catpack:ColumnEntry"),
          SCHEMA_REG(catpack_PRCategoryInit, "catpack:PRCategoryInit"), SCHEMA_REG(catpack_Lookup, "catpack:Lookup"),
          SCHEMA_REG(catpack_RulingMapLookup, "catpack:RulingMapLookup"),
          SCHEMA_REG(catpack_LinearizationLookup, "catpack:LinearizationLookup"),
          SCHEMA_REG(catpack_ProfileMapLookup, "catpack:ProfileMapLookup"),
          SCHEMA_REG(catpack_CalibrationLookup, "catpack:CalibrationLookup"),
          SCHEMA_REG(catpack_InkTableMapLookup, "catpack:InkTableMapLookup")}},
        {"respack",
         "ResourcePackage.xsd",
         {SCHEMA_REG(respack_ResourcePackages, "respack:ResourcePackages"),
          SCHEMA_REG(respack_ResourcePackage, "respack:ResourcePackage"),
          SCHEMA_REG(respack_PackageFile, "respack:PackageFile"),
          SCHEMA_REG(respack_ResourceSharingGroup, "respack:ResourceSharingGroup"),
          SCHEMA_REG(respack_ResourceDescription, "respack:ResourceDescription"),
          SCHEMA_REG(respack_ResourceSignature, "respack:ResourceSignature"),
          SCHEMA_REG(respack_ResourceLink, "respack:ResourceLink"),
          SCHEMA_REG(respack_ResourceProperties, "respack:ResourceProperties"),
          SCHEMA_REG(respack_ResourceValidation, "respack:ResourceValidation")}},
        {"procres",
         "procres",
         {SCHEMA_REG(procres_DropletsPerDot, "procres:DropletsPerDot"),
          SCHEMA_REG(procres_DropletInfo, "procres:DropletInfo")}},
        {"cs",
         "cs",
         {SCHEMA_REG(cs_ColorSplitter, "cs:ColorSplitter"), SCHEMA_REG(cs_ColorSplitterCurve, "cs:ColorSplitterCurve"),
          SCHEMA_REG(cs_DropSplitterCurve, "cs:DropSplitterCurve"), SCHEMA_REG(cs_InkLimits, "cs:InkLimits"),
          SCHEMA_REG(cs_ColorSplitterCurveProperties, "cs:ColorSplitterCurveProperties")}},
        {"comview",
         "ComponentView.xsd",
         {SCHEMA_REG(comview_ResourceSharingGroup, "comview:ResourceSharingGroup"),
          SCHEMA_REG(comview_ComponentView, "comview:ComponentView")}},
        {"comdat", "ComponentData.xsd", {SCHEMA_REG(comdat_ComponentData, "comdat:ComponentData")}},
        {"trans",
         "Translations.xsd",
         {SCHEMA_REG(trans_Translation, "trans:Translation"), SCHEMA_REG(trans_Module, "trans:Module"),
          SCHEMA_REG(trans_Translations, "trans:Translations"), SCHEMA_REG(trans_Version, "trans:Version")}},
    };
    return schemas;
}

}  // namespace

TEST(PackagesRegistration, EveryElementIsBuiltAsItsOwnClassUnderItsNamespace) {
    // Every table entry is checked with the same helper, one schema per call.
    for (const RegisteredSchema& s : Schemas()) ExpectRegistered(s);
}

TEST(PackagesRegistration, EachClassHasItsOwnEqualNameGlobals) {
    // Attribute names shared by several classes are equal by value, here the Name of three
    // resource-package classes.
    EXPECT_EQ(respack_ResourcePackage::qn_Name, respack_ResourceSharingGroup::qn_Name);
    EXPECT_EQ(respack_ResourceSharingGroup::qn_Name, respack_ResourceSignature::qn_Name);
    // Each class still has its own global: the equal values sit at different addresses.
    EXPECT_NE(&respack_ResourcePackage::qn_Name, &respack_ResourceSignature::qn_Name);
    EXPECT_EQ(respack_ResourcePackage::qn_DataPath, respack_PackageFile::qn_DataPath);
    EXPECT_EQ(catpack_CategoryPackage::qn_Name, catpack_ColumnEntry::qn_Name);
    // Policy attribute names match across the lookup classes too.
    EXPECT_EQ(catpack_RulingMapLookup::qn_NoMapFoundPolicy, catpack_InkTableMapLookup::qn_NoMapFoundPolicy);
    // Cdata is shared between the splitter root and a curve class.
    EXPECT_EQ(cs_ColorSplitter::qn_Cdata, cs_DropSplitterCurve::qn_Cdata);
    // Each global prints as its schema prefix and attribute name.
    EXPECT_EQ(QNameToString(cs_ColorSplitterCurve::qn_TransferColorSplitterCurve), "cs:TransferColorSplitterCurve");
    EXPECT_EQ(QNameToString(trans_Translation::qn_STR), "trans:STR");
    EXPECT_EQ(QNameToString(comview_ResourceSharingGroup::qn_ResourceSharingGroupName),
              "comview:ResourceSharingGroupName");
    EXPECT_EQ(QNameToString(comdat_ComponentData::qn_HelpID), "comdat:HelpID");
    EXPECT_EQ(QNameToString(procres_DropletInfo::qn_PicoLiterList), "procres:PicoLiterList");
    // Like-named classes of different schemas stay apart.
    EXPECT_NE(comview_ResourceSharingGroup::staticClassID(), respack_ResourceSharingGroup::staticClassID());
    EXPECT_NE(trans_Version::staticClassID(), ver_Version::staticClassID());
}

TEST(PackagesRegistration, EnumerationConstantsHoldTheirTokens) {
    // The case holds a reference to the constant, so each check reads the class's own object
    // rather than a copy.
    struct Case {
        const XMLPD_NMTOKEN& constant;
        const char* text;
    } cases[] = {
        {catpack_RulingMapLookup::en_NoMapFoundPolicy_notify, "notify"},
        {catpack_RulingMapLookup::en_DotshapePolicy_Unknown, "Unknown"},
        {catpack_LinearizationLookup::en_NoMapFoundPolicy_keep_linear, "keep_linear"},
        {catpack_ProfileMapLookup::en_NoMapFoundPolicy_use_no_profile, "use_no_profile"},
        {catpack_CalibrationLookup::en_NoMapFoundPolicy_ignore, "ignore"},
        {catpack_InkTableMapLookup::en_NoMapFoundPolicy_Unknown, "Unknown"},
        {respack_ResourcePackage::en_ResourceSharingLevel_shared, "shared"},
        {respack_ResourcePackage::en_ResourceSharingLevel_Unknown, "Unknown"},
        {cs_ColorSplitterCurve::en_Side_Front, "Front"},
        {cs_DropSplitterCurve::en_Side_Back, "Back"},
    };
    // Each constant's atom must read back as its token text.
    for (const Case& c : cases) EXPECT_EQ(AtomText(c.constant.GetValue()), c.text);
}
