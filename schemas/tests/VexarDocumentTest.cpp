// Whole parameter descriptions: every class of the schema through both
// directions, the root and its sections, copying, clearing and validation.
#include "schemas/tests/SchemaTestSupport.h"
#include "xml/inc/QV_XMLNameSpace.h"
#include "xml/inc/QV_XMLNameSpaceMgr.h"

using namespace schematest;

TEST(VexarDocument, EveryClassConvertsUnchangedThroughBothBinaryForms) {
    // The fixture must hold 52 classes, the same count of element names that the registration test
    // requires to have both factories.
    ExpectFixtureConverts("vexar", 52);
}

TEST(VexarDocument, TypedMembersHoldTheParsedValues) {
    Tree tree = Parse(ReadData("vexar_all_classes.xml"));
    auto* root = As<vexar_VEXARDescription>(tree);
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->c_Version);
    // The fixture sets Patch 3 and Build 4 on the root's Version; these are compared here as typed
    // integers, not as text.
    EXPECT_EQ(root->c_Version->m_Patch.GetValue(), 3);
    EXPECT_EQ(root->c_Version->m_Build.GetValue(), 4);
    ASSERT_TRUE(root->c_VEXARDataDescription);
    EXPECT_FALSE(root->c_VEXARDataDescription->m_Locked.GetValue());
    const auto& tuples = root->c_VEXARDataDescription->c_ParamTupleList->c_ParamTuple;
    ASSERT_EQ(tuples.size(), 14u);
    // Index 6 of the 14 tuples holds a real. The value is compared exactly against 0.1235, so the
    // fixture text must parse to that same double.
    auto* real = dynamic_cast<vexar_ParamValue_Real*>(tuples[6]->c_ParamValue.get());
    ASSERT_TRUE(real);
    EXPECT_EQ(real->m_value.GetValue(), 0.1235);
    // The value is owned through c_ParamValue. Its parent link must still lead back to the owning
    // tuple.
    EXPECT_EQ(tuples[6]->c_ParamValue->getParent(), tuples[6]);
    // Index 13 holds a tuple list in the value slot; it is accepted there because it is also a
    // ParamValue.
    auto* nested = dynamic_cast<vexar_ParamTupleList*>(tuples[13]->c_ParamValue.get());
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->xboIsA(vexar_ParamValue::staticClassID()));
    EXPECT_TRUE(nested->xboIsA(vexar_ParamTupleList::staticClassID()));
    ASSERT_EQ(root->c_VEXARUIDescription->c_UIEntry.size(), 3u);
    auto* group = dynamic_cast<vexar_UIGroup*>(root->c_VEXARUIDescription->c_UIEntry[2]);
    // Border and Modal are optional and held by pointer, so both must be checked for presence
    // before their values are read.
    ASSERT_TRUE(group && group->m_Border && group->m_Modal);
    EXPECT_EQ(group->m_Border->GetValue(), 2);
    EXPECT_FALSE(group->m_Modal->GetValue());
    // The name list has no typed home under the root: a generic child that
    // keeps its own class.
    EXPECT_EQ(root->xboGetChildCount(), 8u + 2u);
    EXPECT_NE(dynamic_cast<const vexar_ParamNameList*>(root->xboGetChild(8)), nullptr);
}

TEST(VexarDocument, SectionsAreWrittenInDeclarationOrderAndEmptyHoldersKeepAnEndTag) {
    // The sections arrive scrambled, with an unknown Other and an undeclared Note. They are
    // written as Version, UI, data, metadata and default values, and the unknown child comes last.
    // The data section gains Locked="true" by default, and each empty section holder is written
    // with separate start and end tags.
    EXPECT_EQ(Rewrite("<VEXARDescription xmlns=\"Vexar.xsd\" Note=\"n\">"
                      "<Other/><VEXARDefaultValues/><VEXARMetaData/><VEXARDataDescription/>"
                      "<Version/><VEXARUIDescription/></VEXARDescription>"),
              Lines({"<VEXARDescription xmlns=\"file:///Vexar.xsd\" Note=\"n\">",
                     "\t<Version Major=\"0\" Minor=\"0\" Patch=\"0\" Build=\"0\"/>",
                     "\t<VEXARUIDescription>",
                     "\t</VEXARUIDescription>",
                     "\t<VEXARDataDescription Locked=\"true\">",
                     "\t</VEXARDataDescription>",
                     "\t<VEXARMetaData>",
                     "\t</VEXARMetaData>",
                     "\t<VEXARDefaultValues>",
                     "\t</VEXARDefaultValues>",
                     "\t<Other/>",
                     "</VEXARDescription>"}));
    // An empty root is not self-closing either; it keeps a separate end tag.
    EXPECT_EQ(Rewrite("<VEXARDescription xmlns=\"Vexar.xsd\"/>"),
              Lines({"<VEXARDescription xmlns=\"file:///Vexar.xsd\">", "</VEXARDescription>"}));
}

TEST(VexarDocument, ALaterChildOfASingleMemberReplacesTheEarlierOne) {
    // Both UI sections are read, but only one child remains and it holds the second entry. The
    // written entry also shows the UIEntry defaults: EditLevel and ShowLevel 5, and both contexts
    // -1.
    Tree tree = Parse("<VEXARDescription xmlns=\"Vexar.xsd\">"
                      "<VEXARUIDescription><UIEntry Key=\"first\"/></VEXARUIDescription>"
                      "<VEXARUIDescription><UIEntry Key=\"second\"/></VEXARUIDescription>"
                      "</VEXARDescription>");
    auto* root = As<vexar_VEXARDescription>(tree);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->xboGetChildCount(), 1u);
    EXPECT_EQ(Text(*root), Lines({"<VEXARDescription xmlns=\"file:///Vexar.xsd\">",
                                  "\t<VEXARUIDescription>",
                                  "\t\t<UIEntry Key=\"second\" EditLevel=\"5\" ShowLevel=\"5\" EditContext=\"-1\" "
                                  "ShowContext=\"-1\">",
                                  "\t\t</UIEntry>",
                                  "\t</VEXARUIDescription>",
                                  "</VEXARDescription>"}));
}

TEST(VexarDocument, TextComesBeforeTypedChildrenInXMLAndAfterThemInBinary) {
    Tree tree = Parse("<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"><ParamValue_Integer value=\"1\"/>"
                      "words</ParamTuple>");
    ASSERT_TRUE(tree);
    // The text "words" follows the typed child in the input, yet the XML form writes it on its own
    // line ahead of that child.
    EXPECT_EQ(Text(*tree), Lines({"<ParamTuple xmlns=\"file:///Vexar.xsd\" ParamName=\"a\">", "words",
                                  "\t<ParamValue_Integer value=\"1\"/>", "</ParamTuple>"}));
    const std::string bin = Binary(*tree, false);
    // Only the relative position of the two names inside the binary string is checked. In that
    // form the child comes first.
    EXPECT_LT(bin.find("ParamValue_Integer"), bin.find("words"));
}

TEST(VexarDocument, NamespaceIsAFileURIAndAnyDeclaredFormInAnyCaseMatches) {
    const QV_XMLQName id = vexar_Version::staticClassID();
    ASSERT_NE(id.getNameSpace(), nullptr);
    EXPECT_EQ(AtomText(id.getNameSpace()->getPrefix()), "vexar");
    for (const char* declared : {"Vexar.xsd", "VEXAR.XSD", "file:///Vexar.xsd", "FILE:///vexar.xsd"}) {
        SCOPED_TRACE(declared);
        Tree tree = Parse(std::string("<v:Version xmlns:v=\"") + declared + "\" v:Major=\"7\"/>");
        auto* v = As<vexar_Version>(tree);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->m_Major.GetValue(), 7);
    }
}

TEST(VexarDocument, ClearStripsUnknownPartsEverywhereButKeepsTypedChildren) {
    Tree tree = Parse("<VEXARDescription xmlns=\"Vexar.xsd\" x=\"1\"><Stray/>"
                      "<VEXARDataDescription y=\"2\"><ParamTupleList><Stray/>"
                      "<ParamTuple ParamName=\"a\" z=\"3\"><ParamValue_Integer value=\"4\"/></ParamTuple>"
                      "</ParamTupleList></VEXARDataDescription></VEXARDescription>");
    ASSERT_TRUE(tree);
    // The expected output shows x, y and z and both Stray children gone at every depth. The typed
    // chain down to the integer value is kept, and Locked="true" reappears as the default.
    tree->xboClear(true, true);
    EXPECT_EQ(Text(*tree), Lines({"<VEXARDescription xmlns=\"file:///Vexar.xsd\">",
                                  "\t<VEXARDataDescription Locked=\"true\">",
                                  "\t\t<ParamTupleList>",
                                  "\t\t\t<ParamTuple ParamName=\"a\">",
                                  "\t\t\t\t<ParamValue_Integer value=\"4\"/>",
                                  "\t\t\t</ParamTuple>",
                                  "\t\t</ParamTupleList>",
                                  "\t</VEXARDataDescription>",
                                  "</VEXARDescription>"}));
}

TEST(VexarDocument, CloneExcludingDropsExactClassesAtEveryDepth) {
    Tree tree = Parse("<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue/><ParamValue_Integer value=\"1\"/>"
                      "<ParamValueList><ParamValue/><ParamValue_Integer value=\"2\"/></ParamValueList>"
                      "<ParamTupleList/></ParamValueList>");
    ASSERT_TRUE(tree);
    QV_XMLQNameSet plain{vexar_ParamValue::staticClassID()};
    // Exclusion matches the exact class only. Plain ParamValue children are dropped at both
    // depths, while ParamValue_Integer and ParamTupleList, which are also ParamValues, stay.
    Tree noPlain(tree->xboCloneExcluding(plain));
    EXPECT_EQ(Text(*noPlain), Lines({"<ParamValueList xmlns=\"file:///Vexar.xsd\" Sorted=\"true\">",
                                     "\t<ParamValue_Integer value=\"1\"/>",
                                     "\t<ParamValueList Sorted=\"true\">",
                                     "\t\t<ParamValue_Integer value=\"2\"/>",
                                     "\t</ParamValueList>",
                                     "\t<ParamTupleList>",
                                     "\t</ParamTupleList>",
                                     "</ParamValueList>"}));
    QV_XMLQNameSet integers{vexar_ParamValue_Integer::staticClassID()};
    // Dropping the integer class leaves three top-level entries: the plain value, the inner list
    // and the tuple list. The inner list keeps only its plain value, and its parent is the clone,
    // not the source list.
    Tree noIntegers(tree->xboCloneExcluding(integers));
    auto* list = As<vexar_ParamValueList>(noIntegers);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->c_ParamValue.size(), 3u);
    auto* inner = dynamic_cast<vexar_ParamValueList*>(list->c_ParamValue[1]);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->c_ParamValue.size(), 1u);
    EXPECT_EQ(inner->getParent(), list);
}

TEST(VexarDocument, ValidationFailsDepthFirstOnlyOnOwnDeclarations) {
    // The base already holds one complete tuple, so the empty case validates. Each added tuple
    // decides the result on its own.
    const char* base = "<VEXARDescription xmlns=\"Vexar.xsd\"><VEXARDataDescription><ParamTupleList>"
                       "<ParamTuple ParamName=\"a\"><ParamValue_Integer/></ParamTuple>%s"
                       "</ParamTupleList></VEXARDataDescription></VEXARDescription>";
    struct Case {
        const char* inner;
        bool valid;
    } cases[] = {
        {"", true},
        {"<ParamTuple/>", false},                                               // name missing
        {"<ParamTuple ParamName=\"b\"><ParamValue_String/></ParamTuple>", false},  // value unset
        {"<ParamTuple ParamName=\"b\"><Foo><ParamTuple/></Foo></ParamTuple>", true},  // generic: not visited
    };
    for (const Case& c : cases) {
        char doc[512];
        // Each formatted document has to fit in 512 bytes; snprintf cuts off any longer one.
        snprintf(doc, sizeof doc, base, c.inner);
        ASSERT_NO_FATAL_FAILURE(ExpectValidity(doc, c.valid));
    }
}

TEST(VexarDocument, ARefusedAttributeValueEndsTheParseWithTheIntegerZero) {
    // Locked="yes" is refused. So is Modal="True" on a group nested inside another, which shows
    // that a refusal deep in the tree also ends the parse.
    for (const char* doc : {"<VEXARDataDescription xmlns=\"Vexar.xsd\" Locked=\"yes\"/>",
                            "<VEXARUIDescription xmlns=\"Vexar.xsd\"><UIGroup Key=\"k\"><UIGroup Modal=\"True\"/>"
                            "</UIGroup></VEXARUIDescription>"}) {
        EXPECT_TRUE(Refused(doc)) << doc;
    }
}
