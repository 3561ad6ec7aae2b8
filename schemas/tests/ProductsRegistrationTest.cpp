// What the version, result metadata, layout and product schema units leave
// behind at load: namespaces and one registration per element, in the
// schema's order, with the element's own class's factories.
#include <vector>

#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/products/CPROD.h"
#include "schemas/products/RMD.h"
#include "schemas/products/lyt.h"
#include "schemas/products/ver.h"
#include "xml/inc/QV_XMLClassRegistry.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

namespace {

// Each entry gives a prefix, a schema file name and, in schema order, every class paired with its
// qualified element name. The vector is built on the first call and the same one is returned after
// that.
const std::vector<RegisteredSchema>& Schemas() {
    static const std::vector<RegisteredSchema> schemas = {
        {"ver", "Version.xsd", {SCHEMA_REG(ver_Version, "ver:Version")}},
        {"RMD",
         "ResultMetadata.xsd",
         {SCHEMA_REG(RMD_PropertySet, "RMD:PropertySet"), SCHEMA_REG(RMD_ColorInformation, "RMD:ColorInformation"),
          SCHEMA_REG(RMD_Color, "RMD:Color"), SCHEMA_REG(RMD_ColorValue, "RMD:ColorValue"),
          SCHEMA_REG(RMD_LinkedColor, "RMD:LinkedColor"), SCHEMA_REG(RMD_ColorID, "RMD:ColorID"),
          SCHEMA_REG(RMD_Metadata, "RMD:Metadata"), SCHEMA_REG(RMD_PDFLayer, "RMD:PDFLayer"),
          SCHEMA_REG(RMD_Boxes, "RMD:Boxes")}},
        {"lyt",
         "layout.xsd",
         {SCHEMA_REG(lyt_Layout, "lyt:Layout"), SCHEMA_REG(lyt_Signature, "lyt:Signature"),
          SCHEMA_REG(lyt_Surface, "lyt:Surface"), SCHEMA_REG(lyt_PlacedObject, "lyt:PlacedObject"),
          SCHEMA_REG(lyt_PlacedPage, "lyt:PlacedPage"), SCHEMA_REG(lyt_Sheet, "lyt:Sheet"),
          SCHEMA_REG(lyt_Subdivision, "lyt:Subdivision"), SCHEMA_REG(lyt_PlacedMark, "lyt:PlacedMark"),
          SCHEMA_REG(lyt_PlacedMarkPlaceholder, "lyt:PlacedMarkPlaceholder")}},
        {"CPROD",
         "CommonProduct.xsd",
         {SCHEMA_REG(CPROD_Product, "CPROD:Product"), SCHEMA_REG(CPROD_Parts, "CPROD:Parts"),
          SCHEMA_REG(CPROD_ProductionSets, "CPROD:ProductionSets"), SCHEMA_REG(CPROD_Part, "CPROD:Part"),
          SCHEMA_REG(CPROD_ProductionSet, "CPROD:ProductionSet"), SCHEMA_REG(CPROD_PageRange, "CPROD:PageRange"),
          SCHEMA_REG(CPROD_PageSize, "CPROD:PageSize"), SCHEMA_REG(CPROD_Orientation, "CPROD:Orientation"),
          SCHEMA_REG(CPROD_Colors, "CPROD:Colors"), SCHEMA_REG(CPROD_SpotColor, "CPROD:SpotColor"),
          SCHEMA_REG(CPROD_SideRange, "CPROD:SideRange"),
          SCHEMA_REG(CPROD_ImpositionPagesSideMappings, "CPROD:ImpositionPagesSideMappings"),
          SCHEMA_REG(CPROD_ImpositionPagesSideMapping, "CPROD:ImpositionPagesSideMapping"),
          SCHEMA_REG(CPROD_ImpositionPagesFoldSheetMapping, "CPROD:ImpositionPagesFoldSheetMapping"),
          SCHEMA_REG(CPROD_ImpositionPressSheetNumbers, "CPROD:ImpositionPressSheetNumbers"),
          SCHEMA_REG(CPROD_Bleed, "CPROD:Bleed"), SCHEMA_REG(CPROD_CoverOverhang, "CPROD:CoverOverhang"),
          SCHEMA_REG(CPROD_ShinglingRules, "CPROD:ShinglingRules"),
          SCHEMA_REG(CPROD_BindingStyleData, "CPROD:BindingStyleData"),
          SCHEMA_REG(CPROD_MarginsData, "CPROD:MarginsData"), SCHEMA_REG(CPROD_CoverStyle, "CPROD:CoverStyle"),
          SCHEMA_REG(CPROD_PressSheetLayoutData, "CPROD:PressSheetLayoutData"),
          SCHEMA_REG(CPROD_GlueZoneData, "CPROD:GlueZoneData"), SCHEMA_REG(CPROD_JobPresets, "CPROD:JobPresets"),
          SCHEMA_REG(CPROD_JobPreset, "CPROD:JobPreset")}},
    };
    return schemas;
}

}  // namespace

// Each schema is checked on its own with ExpectRegistered, and the class counts are summed across
// all schemas.
TEST(ProductsRegistration, EveryElementIsBuiltByItsOwnClassInSchemaOrder) {
    size_t total = 0;
    for (const RegisteredSchema& s : Schemas()) {
        total += s.classes.size();
        ExpectRegistered(s);
    }
    // The expected total is 1 for ver, 9 for RMD, 9 for lyt and 25 for CPROD, which makes 44. An
    // entry dropped from or added to the table changes the total and fails here.
    EXPECT_EQ(total, 1u + 9u + 9u + 25u);
}
