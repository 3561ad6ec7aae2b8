// What the category, resource, component and translation schema units leave
// behind at load: namespaces, class registrations in table order, name
// globals and enumeration constants.
#include "SchemaTestSupport.h"
#include "schemas/packages/catpack.h"
#include "schemas/packages/comdat.h"
#include "schemas/packages/comview.h"
#include "schemas/packages/cs.h"
#include "schemas/packages/procres.h"
#include "schemas/packages/respack.h"
#include "schemas/packages/trans.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "util/StringUtils.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

namespace {

struct Unit {
    const char* prefix;
    const char* nameSpace;  // as written back
    std::vector<const char*> elements;
    std::vector<const int32_t*> registrations;  // same order
};

const std::vector<Unit>& Units() {
    static const std::vector<Unit> units = {
        {"catpack",
         "file:///CategoryPackage.xsd",
         {"CategoryPackage", "CategoryDescriptionEntry", "CategoryDescription", "ColumnInfo", "ColumnEntry",
          "PRCategoryInit", "Lookup", "RulingMapLookup", "LinearizationLookup", "ProfileMapLookup",
          "CalibrationLookup", "InkTableMapLookup"},
         {&catpack_CategoryPackage::registrationID, &catpack_CategoryDescriptionEntry::registrationID,
          &catpack_CategoryDescription::registrationID, &catpack_ColumnInfo::registrationID,
          &catpack_ColumnEntry::registrationID, &catpack_PRCategoryInit::registrationID,
          &catpack_Lookup::registrationID, &catpack_RulingMapLookup::registrationID,
          &catpack_LinearizationLookup::registrationID, &catpack_ProfileMapLookup::registrationID,
          &catpack_CalibrationLookup::registrationID, &catpack_InkTableMapLookup::registrationID}},
        {"respack",
         "file:///ResourcePackage.xsd",
         {"ResourcePackages", "ResourcePackage", "PackageFile", "ResourceSharingGroup", "ResourceDescription",
          "ResourceSignature", "ResourceLink", "ResourceProperties", "ResourceValidation"},
         {&respack_ResourcePackages::registrationID, &respack_ResourcePackage::registrationID,
          &respack_PackageFile::registrationID, &respack_ResourceSharingGroup::registrationID,
          &respack_ResourceDescription::registrationID, &respack_ResourceSignature::registrationID,
          &respack_ResourceLink::registrationID, &respack_ResourceProperties::registrationID,
          &respack_ResourceValidation::registrationID}},
        {"procres",
         "file:///procres",
         {"DropletsPerDot", "DropletInfo"},
         {&procres_DropletsPerDot::registrationID, &procres_DropletInfo::registrationID}},
        {"cs",
         "file:///cs",
         {"ColorSplitter", "ColorSplitterCurve", "DropSplitterCurve", "InkLimits", "ColorSplitterCurveProperties"},
         {&cs_ColorSplitter::registrationID, &cs_ColorSplitterCurve::registrationID,
          &cs_DropSplitterCurve::registrationID, &cs_InkLimits::registrationID,
          &cs_ColorSplitterCurveProperties::registrationID}},
        {"comview",
         "file:///ComponentView.xsd",
         {"ResourceSharingGroup", "ComponentView"},
         {&comview_ResourceSharingGroup::registrationID, &comview_ComponentView::registrationID}},
        {"comdat", "file:///ComponentData.xsd", {"ComponentData"}, {&comdat_ComponentData::registrationID}},
        {"trans",
         "file:///Translations.xsd",
         {"Translation", "Module", "Translations", "Version"},
         {&trans_Translation::registrationID, &trans_Module::registrationID, &trans_Translations::registrationID,
          &trans_Version::registrationID}},
    };
    return units;
}

}  // namespace

TEST(PackagesRegistration, EveryElementIsBuiltAsItsOwnClassUnderItsNamespace) {
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    for (const Unit& unit : Units()) {
        ASSERT_EQ(unit.elements.size(), unit.registrations.size());
        for (size_t i = 0; i < unit.elements.size(); ++i) {
            const std::string qualified = std::string(unit.prefix) + ":" + unit.elements[i];
            SCOPED_TRACE(qualified);
            const QV_XMLQName name = QV_XMLNameSpaceMgr::instance().getNameFromText(qualified.c_str());
            ASSERT_NE(name.getNameSpace(), nullptr);
            EXPECT_EQ(AtomText(name.getNameSpace()->getPrefix()), unit.prefix);
            EXPECT_EQ(name.getNameSpace()->getURI().GetValue().GetText(), QVS::toWide(unit.nameSpace));
            EXPECT_TRUE(registry.findXMLFactory(name) && registry.findBinaryFactory(name));
            // Registered one after the other in table order, nothing between.
            EXPECT_EQ(*unit.registrations[i], *unit.registrations[0] + static_cast<int32_t>(i));

            ASSERT_NO_FATAL_FAILURE(
                ExpectReadAs("<" + qualified + " xmlns:" + unit.prefix + "=\"" + unit.nameSpace + "\"/>", name));
        }
    }
}

TEST(PackagesRegistration, EachClassHasItsOwnEqualNameGlobals) {
    EXPECT_EQ(respack_ResourcePackage::qn_Name, respack_ResourceSharingGroup::qn_Name);
    EXPECT_EQ(respack_ResourceSharingGroup::qn_Name, respack_ResourceSignature::qn_Name);
    EXPECT_NE(&respack_ResourcePackage::qn_Name, &respack_ResourceSignature::qn_Name);
    EXPECT_EQ(respack_ResourcePackage::qn_DataPath, respack_PackageFile::qn_DataPath);
    EXPECT_EQ(catpack_CategoryPackage::qn_Name, catpack_ColumnEntry::qn_Name);
    EXPECT_EQ(catpack_RulingMapLookup::qn_NoMapFoundPolicy, catpack_InkTableMapLookup::qn_NoMapFoundPolicy);
    EXPECT_EQ(cs_ColorSplitter::qn_Cdata, cs_DropSplitterCurve::qn_Cdata);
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
    for (const Case& c : cases) EXPECT_EQ(AtomText(c.constant.GetValue()), c.text);
}
