// Resource package documents: packages with their typed parts, on-demand
// flags and the parameter, validation and version children of other schemas.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/respack.h"

using namespace schematest;

namespace {

// The four required package attributes, given here in the reverse of the order the writer puts
// them in. A package parsed with only these passes xboValidate. The writer adds Initial="false"
// itself, so the written form has five attributes.
const char* const kPackageAttributes =
    "ResourceSharingLevel=\"shared\" Category=\"Screen\" DisplayName=\"Round 150\" Name=\"round150\"";

std::string Package(const std::string& content, const std::string& attributes = kPackageAttributes) {
    return "<ResourcePackage xmlns=\"ResourcePackage.xsd\" " + attributes + ">" + content + "</ResourcePackage>";
}

}  // namespace

TEST(RespackDocument, ConvertsNormalisedThroughAllForms) {
    // The input prefixes some elements and the Name attribute, gives attributes in reverse order,
    // scatters the children, and puts one PackageFile directly under ResourcePackages. All of this
    // must normalise to the same text in the text and both binary forms.
    const std::string text = Rewrite(
        "<respack:ResourcePackages xmlns:respack=\"ResourcePackage.xsd\" xmlns:vexar=\"Vexar.xsd\""
        " xmlns:ver=\"Version.xsd\">"
        "<respack:ResourcePackage Attributes=\"3\" Delete=\"false\" DataPath=\"http://host:8080/res/a.pkg\""
        " ResourceSharingLevel=\"dedicated\" Category=\"Screen\" Initial=\"true\" DisplayName=\"Round &amp; fine\""
        " respack:Name=\"round\">"
        "<ver:Version Build=\"9\"/>"
        "<respack:PackageFile MIMESubtype=\"xml\" MIMEType=\"text\" DataPath=\"file:///data/a.xml\"/>"
        "<respack:ResourceLink ResourceName=\"r\" CategoryId=\"c\"/>"
        "<respack:ResourceValidation><vexar:VEXARValidationDescription/></respack:ResourceValidation>"
        "<respack:ResourceSignature Name=\"sig\"/>"
        "<respack:ResourceSharingGroup Name=\"g1\"/><respack:ResourceSharingGroup Name=\"g2\"/>"
        "<respack:ResourceDescription><vexar:ParamTupleList/></respack:ResourceDescription>"
        "<respack:ResourceProperties><vexar:ParamTupleList><vexar:ParamTuple ParamName=\"p\"/>"
        "</vexar:ParamTupleList></respack:ResourceProperties>"
        "<respack:ResourceLink/>"
        "</respack:ResourcePackage>"
        "<respack:PackageFile DataPath=\"x\"/>"
        "</respack:ResourcePackages>");
    EXPECT_EQ(text,
              Lines({"<ResourcePackages xmlns=\"file:///ResourcePackage.xsd\" xmlns:vexar=\"file:///Vexar.xsd\" "
                     "xmlns:ver=\"file:///Version.xsd\">",
                     "\t<ResourcePackage Name=\"round\" DisplayName=\"Round &amp; fine\" Initial=\"true\" "
                     "Category=\"Screen\" ResourceSharingLevel=\"dedicated\" DataPath=\"http://host:8080/res/a.pkg\" "
                     "Delete=\"false\" Attributes=\"3\">",
                     "\t\t<ResourceProperties>",
                     "\t\t\t<ParamTupleList xmlns=\"file:///Vexar.xsd\">",
                     "\t\t\t\t<ParamTuple ParamName=\"p\">",
                     "\t\t\t\t</ParamTuple>",
                     "\t\t\t</ParamTupleList>",
                     "\t\t</ResourceProperties>",
                     "\t\t<ResourceDescription>",
                     "\t\t\t<ParamTupleList xmlns=\"file:///Vexar.xsd\">",
                     "\t\t\t</ParamTupleList>",
                     "\t\t</ResourceDescription>",
                     "\t\t<ResourceSharingGroup Name=\"g1\"/>",
                     "\t\t<ResourceSharingGroup Name=\"g2\"/>",
                     "\t\t<ResourceSignature Name=\"sig\"/>",
                     "\t\t<ResourceLink CategoryId=\"c\" ResourceName=\"r\"/>",
                     "\t\t<ResourceLink/>",
                     "\t\t<ResourceValidation>",
                     "\t\t\t<VEXARValidationDescription xmlns=\"file:///Vexar.xsd\">",
                     "\t\t\t</VEXARValidationDescription>",
                     "\t\t</ResourceValidation>",
                     "\t\t<PackageFile DataPath=\"file:///data/a.xml\" MIMEType=\"text\" MIMESubtype=\"xml\"/>",
                     "\t\t<Version xmlns=\"file:///Version.xsd\" Major=\"0\" Minor=\"0\" Build=\"9\" Patch=\"0\"/>",
                     "\t</ResourcePackage>",
                     "\t<PackageFile DataPath=\"file:///x\"/>",
                     "</ResourcePackages>"}));

    // Reads the normalised text back, so the typed members are checked on what the writer
    // produced, not on the original input.
    Tree tree = Parse(text);
    auto* root = As<respack_ResourcePackages>(tree);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->c_ResourcePackage.size(), 1u);
    // Two children: the typed package and the PackageFile, which is kept as a child though no
    // ResourcePackage slot holds it.
    EXPECT_EQ(root->xboGetChildCount(), 2u);
    const respack_ResourcePackage& package = *root->c_ResourcePackage[0];
    EXPECT_EQ(AtomText(package.m_Name.GetValue()), "round");
    EXPECT_EQ(package.m_DisplayName.GetValue(), u"Round & fine");
    // Delete and Attributes are optional members, set only because the input gave them;
    // dereferencing them below needs this assertion first.
    ASSERT_TRUE(package.m_Delete && package.m_Attributes);
    EXPECT_FALSE(package.m_Delete->GetValue());
    EXPECT_EQ(package.m_Attributes->GetValue(), 3);
    EXPECT_EQ(package.c_ResourceSharingGroup.size(), 2u);
    // The attribute-less ResourceLink still counts as a link.
    EXPECT_EQ(package.c_ResourceLink.size(), 2u);
    ASSERT_TRUE(package.c_ResourceProperties && package.c_ResourceDescription && package.c_ResourceValidation);
    EXPECT_EQ(package.c_ResourceProperties->c_ParamTupleList->c_ParamTuple.size(), 1u);
    ASSERT_TRUE(package.c_ResourceValidation->c_VEXARValidationDescription);
    EXPECT_EQ(package.c_Version->m_Build.GetValue(), 9);
    // Ten children: properties, description, two sharing groups, signature, two links, validation,
    // file and version.
    EXPECT_EQ(package.xboGetChildCount(), 10u);
    Tree copy(root->xboClone());
    EXPECT_TRUE(copy->xboIsEqual(*root));
    EXPECT_EQ(Text(*copy), text);
}

// A package with only its required attributes.
TEST(RespackDocument, AMinimalPackageGetsItsFlagAndKeepsItsEndTag) {
    Tree tree = Parse(Package(""));
    ASSERT_TRUE(tree);
    EXPECT_EQ(Text(*tree), Lines({"<ResourcePackage xmlns=\"file:///ResourcePackage.xsd\" Name=\"round150\" "
                                  "DisplayName=\"Round 150\" Initial=\"false\" Category=\"Screen\" "
                                  "ResourceSharingLevel=\"shared\">",
                                  "</ResourcePackage>"}));
    // Absent optional attributes give no attribute object.
    EXPECT_EQ(tree->xboGetAttribute(respack_ResourcePackage::qn_Delete), nullptr);
    EXPECT_EQ(tree->xboGetAttribute(respack_ResourcePackage::qn_Attributes), nullptr);
    // DataPath is reported as present although it was not given and is not written, so a non-null
    // result here does not mean the attribute appears in the text.
    EXPECT_NE(tree->xboGetAttribute(respack_ResourcePackage::qn_DataPath), nullptr);
    // Five names, matching the written attributes: the four given plus Initial.
    EXPECT_EQ(AttributeNames(*tree).size(), 5u);
    EXPECT_TRUE(Validates(*tree));
    // A self-closed empty element is written with a start and an end tag, for the root and for
    // each holder below.
    EXPECT_EQ(Rewrite("<ResourcePackages xmlns=\"ResourcePackage.xsd\"/>"),
              Lines({"<ResourcePackages xmlns=\"file:///ResourcePackage.xsd\">", "</ResourcePackages>"}));
    for (const char* holder : {"ResourceDescription", "ResourceProperties", "ResourceValidation"}) {
        SCOPED_TRACE(holder);
        EXPECT_EQ(Rewrite("<" + std::string(holder) + " xmlns=\"ResourcePackage.xsd\"/>"),
                  Lines({("<" + std::string(holder) + " xmlns=\"file:///ResourcePackage.xsd\">").c_str(),
                         ("</" + std::string(holder) + ">").c_str()}));
    }
}

TEST(RespackDocument, ChildrenAreFiledByKind) {
    // The input repeats ResourceProperties and ResourceSharingGroup, and mixes in a nested
    // package, an unknown Note inside properties, and a ParamTupleList from another schema.
    Tree tree = Parse(Package("<PackageFile DataPath=\"/f\"/><ResourceLink/>"
                              "<ResourceProperties><Note n=\"first\"/></ResourceProperties>"
                              "<ResourceSharingGroup Name=\"a\"/><ResourcePackage/>"
                              "<vexar:ParamTupleList xmlns:vexar=\"Vexar.xsd\"/>"
                              "<ResourceProperties><Note n=\"second\"/></ResourceProperties>"
                              "<ResourceSharingGroup Name=\"b\"/>"));
    auto* package = As<respack_ResourcePackage>(tree);
    ASSERT_TRUE(package);
    ASSERT_TRUE(package->c_ResourceProperties);
    // A second ResourceProperties replaces the first rather than being added, so only "second"
    // survives.
    EXPECT_NE(Text(*package->c_ResourceProperties).find("second"), std::string::npos);
    ASSERT_EQ(package->c_ResourceSharingGroup.size(), 2u);
    EXPECT_EQ(AtomText(package->c_ResourceSharingGroup[1]->m_Name.GetValue()), "b");
    // Typed children come first in the class's order; the nested package and the foreign
    // ParamTupleList follow in input order. The nested package gets Initial="false" even though it
    // has no other attributes.
    EXPECT_EQ(Text(*tree), Lines({"<ResourcePackage xmlns=\"file:///ResourcePackage.xsd\" "
                                  "xmlns:vexar=\"file:///Vexar.xsd\" Name=\"round150\" DisplayName=\"Round 150\" "
                                  "Initial=\"false\" Category=\"Screen\" ResourceSharingLevel=\"shared\">",
                                  "\t<ResourceProperties>",
                                  "\t\t<Note n=\"second\"/>",
                                  "\t</ResourceProperties>",
                                  "\t<ResourceSharingGroup Name=\"a\"/>",
                                  "\t<ResourceSharingGroup Name=\"b\"/>",
                                  "\t<ResourceLink/>",
                                  "\t<PackageFile DataPath=\"file:///f\"/>",
                                  "\t<ResourcePackage Initial=\"false\">",
                                  "\t</ResourcePackage>",
                                  "\t<ParamTupleList xmlns=\"file:///Vexar.xsd\">",
                                  "\t</ParamTupleList>",
                                  "</ResourcePackage>"}));
    // Five typed children (one properties, two groups, one link, one file) plus the two others;
    // the replaced properties element is not counted.
    EXPECT_EQ(package->xboGetChildCount(), 5u + 2u);
}

TEST(RespackDocument, URIsCountAsSetOnceGivenAndAreWrittenInTheirOwnForm) {
    struct Case {
        const char* given;
        const char* written;
    } cases[] = {
        {"data/a.pkg", "file:///data/a.pkg"},
        {"", "file:///"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Tree tree = Parse(Package("", std::string(kPackageAttributes) + " DataPath=\"" + c.given + "\""));
        ASSERT_TRUE(tree);
        // DataPath was appended after the required attributes, so it comes last among the
        // attribute names.
        EXPECT_EQ(AttributeNames(*tree).back(), "respack:DataPath");
        EXPECT_NE(Text(*tree).find(std::string("DataPath=\"") + c.written + "\""), std::string::npos) << Text(*tree);
    }
}

// Each of cases two to five drops exactly one of the four required package attributes.
TEST(RespackDocument, ValidationFindsTheFirstMissingRequiredAttribute) {
    struct Case {
        std::string doc;
        bool valid;
    } cases[] = {
        {Package("<ResourceLink/><ResourceSignature Name=\"s\"/><ResourceSharingGroup Name=\"g\"/>"
                 "<PackageFile DataPath=\"\"/>"),
         true},
        {Package("", "Name=\"n\" DisplayName=\"d\" Category=\"c\""), false},
        {Package("", "Name=\"n\" DisplayName=\"d\" ResourceSharingLevel=\"s\""), false},
        {Package("", "Name=\"n\" Category=\"c\" ResourceSharingLevel=\"s\""), false},
        {Package("", "DisplayName=\"d\" Category=\"c\" ResourceSharingLevel=\"s\""), false},
        {Package("<PackageFile MIMEType=\"text\"/>"), false},
        {Package("<ResourceSignature/>"), false},
        {Package("<ResourceSharingGroup/>"), false},
        {Package("<Stray><PackageFile/></Stray>"), true},
    };
    // ASSERT_NO_FATAL_FAILURE stops the loop at a document that does not parse, because the
    // ASSERT_TRUE inside ExpectValidity only leaves that helper.
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectValidity(c.doc, c.valid));
}

TEST(RespackDocument, TokensOutsideTheSetAndEmptyOptionalTokens) {
    EXPECT_EQ(AtomText(respack_ResourcePackage::en_ResourceSharingLevel_dedicated.GetValue()), "dedicated");
    // "everyone" is outside the sharing-level tokens the test name refers to and is kept rather
    // than refused. The empty MIMEType is left out of the written PackageFile.
    const std::string text =
        Rewrite(Package("<PackageFile DataPath=\"/f\" MIMEType=\"\" MIMESubtype=\"plain\"/>",
                        "Name=\"n\" DisplayName=\"d\" Category=\"c\" ResourceSharingLevel=\"everyone\""));
    EXPECT_NE(text.find("ResourceSharingLevel=\"everyone\""), std::string::npos);
    EXPECT_NE(text.find("<PackageFile DataPath=\"file:///f\" MIMESubtype=\"plain\"/>"), std::string::npos);
}

TEST(RespackDocument, ARefusedFlagEndsTheParse) {
    // A boolean flag with a value its class refuses makes the parse throw the integer 0 instead of
    // returning a null tree.
    for (const char* attribute : {"Initial=\"yes\"", "Delete=\"no\""}) {
        EXPECT_TRUE(Refused(Package("", std::string(kPackageAttributes) + " " + attribute))) << attribute;
    }
}
