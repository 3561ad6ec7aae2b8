// What the version, result metadata, layout and product schema units leave
// behind at load: namespaces and one registration per element, in the
// schema's order, with the element's own class's factories.
#include <vector>

#include "SchemaTestSupport.h"
#include "schemas/products/CPROD.h"
#include "schemas/products/RMD.h"
#include "schemas/products/lyt.h"
#include "schemas/products/ver.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

namespace {

struct Registered {
    const char* element;  // qualified
    const int32_t* registrationID;
    const QV_XMLQName& (*staticClassID)();
    QV_XMLFactoryFn xmlFactory;
    QV_QuorinFactoryFn binaryFactory;
};

#define PRODUCTS_REG(cls, element) \
    {element, &cls::registrationID, &cls::staticClassID, &cls::createFromXML, &cls::createFromBinary}

struct Schema {
    const char* prefix;
    const char* nameSpace;
    std::vector<Registered> classes;  // in registration order
};

const std::vector<Schema>& Schemas() {
    static const std::vector<Schema> schemas = {
        {"ver", "Version.xsd", {PRODUCTS_REG(ver_Version, "ver:Version")}},
        {"RMD",
         "ResultMetadata.xsd",
         {PRODUCTS_REG(RMD_PropertySet, "RMD:PropertySet"), PRODUCTS_REG(RMD_ColorInformation, "RMD:ColorInformation"),
          PRODUCTS_REG(RMD_Color, "RMD:Color"), PRODUCTS_REG(RMD_ColorValue, "RMD:ColorValue"),
          PRODUCTS_REG(RMD_LinkedColor, "RMD:LinkedColor"), PRODUCTS_REG(RMD_ColorID, "RMD:ColorID"),
          PRODUCTS_REG(RMD_Metadata, "RMD:Metadata"), PRODUCTS_REG(RMD_PDFLayer, "RMD:PDFLayer"),
          PRODUCTS_REG(RMD_Boxes, "RMD:Boxes")}},
        {"lyt",
         "layout.xsd",
         {PRODUCTS_REG(lyt_Layout, "lyt:Layout"), PRODUCTS_REG(lyt_Signature, "lyt:Signature"),
          PRODUCTS_REG(lyt_Surface, "lyt:Surface"), PRODUCTS_REG(lyt_PlacedObject, "lyt:PlacedObject"),
          PRODUCTS_REG(lyt_PlacedPage, "lyt:PlacedPage"), PRODUCTS_REG(lyt_Sheet, "lyt:Sheet"),
          PRODUCTS_REG(lyt_Subdivision, "lyt:Subdivision"), PRODUCTS_REG(lyt_PlacedMark, "lyt:PlacedMark"),
          PRODUCTS_REG(lyt_PlacedMarkPlaceholder, "lyt:PlacedMarkPlaceholder")}},
        {"CPROD",
         "CommonProduct.xsd",
         {PRODUCTS_REG(CPROD_Product, "CPROD:Product"), PRODUCTS_REG(CPROD_Parts, "CPROD:Parts"),
          PRODUCTS_REG(CPROD_ProductionSets, "CPROD:ProductionSets"), PRODUCTS_REG(CPROD_Part, "CPROD:Part"),
          PRODUCTS_REG(CPROD_ProductionSet, "CPROD:ProductionSet"), PRODUCTS_REG(CPROD_PageRange, "CPROD:PageRange"),
          PRODUCTS_REG(CPROD_PageSize, "CPROD:PageSize"), PRODUCTS_REG(CPROD_Orientation, "CPROD:Orientation"),
          PRODUCTS_REG(CPROD_Colors, "CPROD:Colors"), PRODUCTS_REG(CPROD_SpotColor, "CPROD:SpotColor"),
          PRODUCTS_REG(CPROD_SideRange, "CPROD:SideRange"),
          PRODUCTS_REG(CPROD_ImpositionPagesSideMappings, "CPROD:ImpositionPagesSideMappings"),
          PRODUCTS_REG(CPROD_ImpositionPagesSideMapping, "CPROD:ImpositionPagesSideMapping"),
          PRODUCTS_REG(CPROD_ImpositionPagesFoldSheetMapping, "CPROD:ImpositionPagesFoldSheetMapping"),
          PRODUCTS_REG(CPROD_ImpositionPressSheetNumbers, "CPROD:ImpositionPressSheetNumbers"),
          PRODUCTS_REG(CPROD_Bleed, "CPROD:Bleed"), PRODUCTS_REG(CPROD_CoverOverhang, "CPROD:CoverOverhang"),
          PRODUCTS_REG(CPROD_ShinglingRules, "CPROD:ShinglingRules"),
          PRODUCTS_REG(CPROD_BindingStyleData, "CPROD:BindingStyleData"),
          PRODUCTS_REG(CPROD_MarginsData, "CPROD:MarginsData"), PRODUCTS_REG(CPROD_CoverStyle, "CPROD:CoverStyle"),
          PRODUCTS_REG(CPROD_PressSheetLayoutData, "CPROD:PressSheetLayoutData"),
          PRODUCTS_REG(CPROD_GlueZoneData, "CPROD:GlueZoneData"), PRODUCTS_REG(CPROD_JobPresets, "CPROD:JobPresets"),
          PRODUCTS_REG(CPROD_JobPreset, "CPROD:JobPreset")}},
    };
    return schemas;
}

}  // namespace

TEST(ProductsRegistration, EveryElementIsBuiltByItsOwnClassInSchemaOrder) {
    QV_XMLNameSpaceMgr& names = QV_XMLNameSpaceMgr::instance();
    QV_XMLClassRegistry& registry = QV_XMLClassRegistry::instance();
    size_t total = 0;
    for (const Schema& s : Schemas()) {
        SCOPED_TRACE(s.prefix);
        total += s.classes.size();
        const int32_t first = *s.classes.front().registrationID;
        for (size_t i = 0; i < s.classes.size(); ++i) {
            const Registered& r = s.classes[i];
            SCOPED_TRACE(r.element);
            const QV_XMLQName name = names.getNameFromText(r.element);
            EXPECT_EQ(r.staticClassID(), name);
            EXPECT_EQ(*r.registrationID, first + static_cast<int32_t>(i));
            // The first entry of the name is this class's (the parsers use it).
            EXPECT_EQ(registry.findXMLFactory(name), r.xmlFactory);
            EXPECT_EQ(registry.findBinaryFactory(name), r.binaryFactory);
            const std::string local = std::string(r.element).substr(std::string(r.element).find(':') + 1);
            ASSERT_NO_FATAL_FAILURE(ExpectReadAs("<" + local + " xmlns=\"" + s.nameSpace + "\"/>", name));
        }
        // One namespace entry per prefix, named after the schema file.
        const QV_XMLNameSpace* ns = s.classes.front().staticClassID().getNameSpace();
        ASSERT_NE(ns, nullptr);
        EXPECT_EQ(AtomText(ns->getPrefix()), s.prefix);
        EXPECT_EQ(ns->getURI().GetValue().GetText(), u"file:///" + std::u16string(s.nameSpace, s.nameSpace + strlen(s.nameSpace)));
    }
    EXPECT_EQ(total, 1u + 9u + 9u + 25u);
}
