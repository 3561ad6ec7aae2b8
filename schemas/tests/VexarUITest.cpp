// UI entries, fields and groups with their layouts, translations, units and
// variables; dependencies, lookups, option translations, constraints, version.
#include "schemas/tests/SchemaTestSupport.h"

using namespace schematest;

TEST(VexarUI, StartValuesAreWrittenBack) {
    struct Case {
        const char* in;
        // Built with Lines, one string per output line. Children are indented by a tab. Elements
        // that can hold children keep a separate closing tag even when empty, as UIEntry and
        // UnitList show.
        std::string out;
        // An empty Fill is dropped from the written text in both cases where it appears. Only the
        // layout whose Anchor is "Diagonal" is expected to fail; the field holding a layout with
        // an empty Fill still validates.
        bool valid;
    } cases[] = {
        {"<UILayout xmlns=\"Vexar.xsd\"/>",
         Lines({"<UILayout xmlns=\"file:///Vexar.xsd\" Column=\"0\" Row=\"-1\" Columns=\"1\" Rows=\"1\" Label=\"UP\" "
                "Align=\"LEFT\" Fill=\"HORIZONTAL\" WeightX=\"1\" WeightY=\"1\" Anchor=\"NORTHWEST\" Ipadx=\"0\" "
                "Ipady=\"0\"/>"}),
         true},
        {"<UILayout xmlns=\"Vexar.xsd\" Fill=\"\" Anchor=\"Diagonal\"/>",
         Lines({"<UILayout xmlns=\"file:///Vexar.xsd\" Column=\"0\" Row=\"-1\" Columns=\"1\" Rows=\"1\" Label=\"UP\" "
                "Align=\"LEFT\" WeightX=\"1\" WeightY=\"1\" Anchor=\"Diagonal\" Ipadx=\"0\" Ipady=\"0\"/>"}),
         false},
        {"<UIEntry xmlns=\"Vexar.xsd\"/>",
         Lines({"<UIEntry xmlns=\"file:///Vexar.xsd\" EditLevel=\"5\" ShowLevel=\"5\" EditContext=\"-1\" "
                "ShowContext=\"-1\">",
                "</UIEntry>"}),
         false},
        // A field checks its own required name, not the entry's key.
        {"<UIField xmlns=\"Vexar.xsd\"/>",
         Lines({"<UIField xmlns=\"file:///Vexar.xsd\" Required=\"false\" PrefWidth=\"0\" PrefHeight=\"0\" "
                "FolderBrowseAddsSlash=\"true\" EditLevel=\"5\" ShowLevel=\"5\" EditContext=\"-1\" "
                "ShowContext=\"-1\">",
                "</UIField>"}),
         false},
        {"<UIField xmlns=\"Vexar.xsd\" ParamName=\"p\"><UILayout Fill=\"\"/></UIField>",
         Lines({"<UIField xmlns=\"file:///Vexar.xsd\" ParamName=\"p\" Required=\"false\" PrefWidth=\"0\" "
                "PrefHeight=\"0\" FolderBrowseAddsSlash=\"true\" EditLevel=\"5\" ShowLevel=\"5\" EditContext=\"-1\" "
                "ShowContext=\"-1\">",
                "\t<UILayout Column=\"0\" Row=\"-1\" Columns=\"1\" Rows=\"1\" Label=\"UP\" Align=\"LEFT\" "
                "WeightX=\"1\" WeightY=\"1\" Anchor=\"NORTHWEST\" Ipadx=\"0\" Ipady=\"0\"/>",
                "</UIField>"}),
         true},
        {"<UITranslation xmlns=\"Vexar.xsd\" Translation=\"T\" InfoID=\"0\"/>",
         Lines({"<UITranslation xmlns=\"file:///Vexar.xsd\" Translation=\"T\" InfoID=\"0\" TranslationID=\"0\">",
                "</UITranslation>"}),
         true},
        {"<UITranslation xmlns=\"Vexar.xsd\"/>",
         Lines({"<UITranslation xmlns=\"file:///Vexar.xsd\" TranslationID=\"0\">", "</UITranslation>"}), false},
        {"<Unit xmlns=\"Vexar.xsd\" UnitName=\"mm\"/>",
         Lines({"<Unit xmlns=\"file:///Vexar.xsd\" UnitName=\"mm\" Precision=\"2\"/>"}), true},
        {"<UnitList xmlns=\"Vexar.xsd\"/>",
         Lines({"<UnitList xmlns=\"file:///Vexar.xsd\" CurrentUnit=\"point\" ValueUnit=\"point\" "
                "FixedCurrentUnit=\"false\">",
                "</UnitList>"}),
         true},
        {"<UnitList xmlns=\"Vexar.xsd\" ValueUnit=\"\"/>",
         Lines({"<UnitList xmlns=\"file:///Vexar.xsd\" CurrentUnit=\"point\" FixedCurrentUnit=\"false\">",
                "</UnitList>"}),
         false},
        {"<ValidationConstraint xmlns=\"Vexar.xsd\" ParamName=\"p\"/>",
         Lines({"<ValidationConstraint xmlns=\"file:///Vexar.xsd\" ParamName=\"p\" LiveUpdate=\"true\" "
                "DefaultValue=\"true\" DefaultIndex=\"0\" PostInvalid=\"false\">",
                "</ValidationConstraint>"}),
         true},
        {"<Version xmlns=\"Vexar.xsd\" Build=\"9\" Patch=\"8\"/>",
         Lines({"<Version xmlns=\"file:///Vexar.xsd\" Major=\"0\" Minor=\"0\" Patch=\"8\" Build=\"9\"/>"}), true},
        {"<VEXARDataDescription xmlns=\"Vexar.xsd\"/>",
         Lines({"<VEXARDataDescription xmlns=\"file:///Vexar.xsd\" Locked=\"true\">", "</VEXARDataDescription>"}),
         true},
        {"<VEXARDataDescription xmlns=\"Vexar.xsd\" Locked=\"false\"/>",
         Lines({"<VEXARDataDescription xmlns=\"file:///Vexar.xsd\" Locked=\"false\">", "</VEXARDataDescription>"}),
         true},
        {"<DependencyEntry xmlns=\"Vexar.xsd\" PropertyName=\"Visible\"/>",
         Lines({"<DependencyEntry xmlns=\"file:///Vexar.xsd\" PropertyName=\"Visible\" ApplyAtLoadTime=\"true\">",
                "</DependencyEntry>"}),
         true},
        {"<DependencyTrigger xmlns=\"Vexar.xsd\" ParamName=\"p\"/>",
         Lines({"<DependencyTrigger xmlns=\"file:///Vexar.xsd\" ParamName=\"p\" Equal=\"true\" Contains=\"false\">",
                "</DependencyTrigger>"}),
         true},
        {"<ExternalDependency xmlns=\"Vexar.xsd\" ParamName=\"p\"/>",
         Lines({"<ExternalDependency xmlns=\"file:///Vexar.xsd\" ParamName=\"p\">", "</ExternalDependency>"}), false},
        {"<OptionTranslationEntry xmlns=\"Vexar.xsd\" Translation=\"T\" Option=\"o\"/>",
         Lines({"<OptionTranslationEntry xmlns=\"file:///Vexar.xsd\" Option=\"o\" Translation=\"T\" "
                "TranslationID=\"0\"/>"}),
         true},
        {"<OptionTranslationEntry xmlns=\"Vexar.xsd\" Translation=\"\" Option=\"o\"/>",
         Lines({"<OptionTranslationEntry xmlns=\"file:///Vexar.xsd\" Option=\"o\" TranslationID=\"0\"/>"}), false},
        {"<CustomBase xmlns=\"Vexar.xsd\" uiType=\"\"/>",
         Lines({"<CustomBase xmlns=\"file:///Vexar.xsd\">", "</CustomBase>"}), false},
        {"<LookupValue xmlns=\"Vexar.xsd\"/>", Lines({"<LookupValue xmlns=\"file:///Vexar.xsd\">", "</LookupValue>"}),
         true},
    };
    // Each case is parsed, compared as written text, then validated, all on its own tree.
    for (const Case& c : cases) {
        // Tags every failure with the input text, so the failing case among the twenty-one can be
        // told apart.
        SCOPED_TRACE(c.in);
        Tree tree = Parse(c.in);
        // Parsing must succeed even for cases expected to be invalid; validity is judged
        // separately below.
        ASSERT_TRUE(tree);
        // A start token given empty is not written, so reading the output
        // back restores the start token: only the first writing is compared.
        EXPECT_EQ(std::string(c.in).find("=\"\"") == std::string::npos ? Rewrite(c.in) : Text(*tree), c.out);
        // Validation runs on the tree as parsed, so an attribute given as empty counts as absent.
        // For example, ValueUnit="" makes the UnitList invalid, although the written text simply
        // omits ValueUnit.
        EXPECT_EQ(Validates(*tree), c.valid);
    }
}

// Start values are stored as the same atoms the generated en_ constants hold, so a member can be
// compared with a constant directly.
TEST(VexarUI, StartTokensAreTheEnumerationConstantsAtoms) {
    Tree tree = Parse("<UILayout xmlns=\"Vexar.xsd\"/>");
    auto* layout = As<vexar_UILayout>(tree);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->m_Label.GetValue(), vexar_UILayout::en_Label_UP.GetValue());
    EXPECT_EQ(layout->m_Anchor.GetValue(), AtomFromString("NORTHWEST"));
    // "point" from UnitList's CurrentUnit and from Unit's UnitName gives one value, so a unit's
    // name can be matched against a list's current unit.
    EXPECT_EQ(vexar_UnitList::en_CurrentUnit_point.GetValue(), vexar_Unit::en_UnitName_point.GetValue());
    Tree units = Parse("<UnitList xmlns=\"Vexar.xsd\"/>");
    // ValueUnit was not given in the text, yet it reads back as the atom for "point".
    EXPECT_EQ(As<vexar_UnitList>(units)->m_ValueUnit.GetValue(), AtomFromString("point"));
    // Layouts read without attributes equal ones given every start value.
    EXPECT_TRUE(Equal("<UILayout xmlns=\"Vexar.xsd\"/>",
                      "<UILayout xmlns=\"Vexar.xsd\" Column=\"0\" Row=\"-1\" Columns=\"1\" Rows=\"1\" Label=\"UP\" "
                      "Align=\"LEFT\" Fill=\"HORIZONTAL\" WeightX=\"1\" WeightY=\"1\" Anchor=\"NORTHWEST\" "
                      "Ipadx=\"0\" Ipady=\"0\"/>"));
    // A single attribute off its start value, Ipady 1 against 0, is enough to make the layouts
    // unequal.
    EXPECT_FALSE(Equal("<UILayout xmlns=\"Vexar.xsd\"/>", "<UILayout xmlns=\"Vexar.xsd\" Ipady=\"1\"/>"));
}

TEST(VexarUI, FieldAttributesAreWrittenOwnFirstThenTheEntrysThenExtras) {
    // The attributes are given out of order. They include an unknown Zed and a ShowContext that
    // replaces the entry's start value of -1.
    const char* doc = "<UIField xmlns=\"Vexar.xsd\" Zed=\"z\" ShowContext=\"2\" Key=\"k\" FgColor=\"0\" "
                      "PresentationType=\"slider\" ParamName=\"p\"/>";
    // The written order ignores the input order. The field's own attributes come first:
    // PresentationType, ParamName, then its start values. The UIEntry attributes follow (Key,
    // FgColor, the levels and contexts), and unknown extras come last.
    EXPECT_EQ(Rewrite(doc),
              Lines({"<UIField xmlns=\"file:///Vexar.xsd\" PresentationType=\"slider\" ParamName=\"p\" "
                     "Required=\"false\" PrefWidth=\"0\" PrefHeight=\"0\" FolderBrowseAddsSlash=\"true\" Key=\"k\" "
                     "FgColor=\"0\" EditLevel=\"5\" ShowLevel=\"5\" EditContext=\"-1\" ShowContext=\"2\" Zed=\"z\">",
                     "</UIField>"}));
    Tree tree = Parse(doc);
    const std::string bin = Binary(*tree, false);  // the same order in binary records
    // Where each name sits in the binary output shows the order of its records. PresentationType
    // before FolderBrowseAddsSlash places given attributes before start-valued ones.
    EXPECT_LT(bin.find("PresentationType"), bin.find("FolderBrowseAddsSlash"));
    EXPECT_LT(bin.find("FolderBrowseAddsSlash"), bin.find("Key"));
    EXPECT_LT(bin.find("ShowContext"), bin.find("Zed"));
    // Lists all thirteen qualified names in the written order, under the vexar prefix. These
    // include start-valued attributes that were never given and the extra Zed.
    EXPECT_EQ(AttributeNames(*tree),
              (std::vector<std::string>{"vexar:PresentationType", "vexar:ParamName", "vexar:Required",
                                        "vexar:PrefWidth", "vexar:PrefHeight", "vexar:FolderBrowseAddsSlash",
                                        "vexar:Key", "vexar:FgColor", "vexar:EditLevel", "vexar:ShowLevel",
                                        "vexar:EditContext", "vexar:ShowContext", "vexar:Zed"}));
    // BgColor was never given and has no start value, so the lookup finds nothing. FgColor was
    // given, so it is found.
    EXPECT_EQ(tree->xboGetAttribute(vexar_UIEntry::qn_BgColor), nullptr);
    ASSERT_NE(tree->xboGetAttribute(vexar_UIEntry::qn_FgColor), nullptr);
}

TEST(VexarUI, GroupDispatchesToItsOwnMembersThenTheEntrysAndIndexesInThatOrder) {
    // There are eight children: a translation, a field, a first layout, a nested group, a
    // dependency, a plain entry, a second layout with Row 3, and an unknown Odd.
    const char* doc = "<UIGroup xmlns=\"Vexar.xsd\"><UITranslation Translation=\"t\"/><UIField ParamName=\"a\"/>"
                      "<UILayout/><UIGroup/><Dependency ParamName=\"d\"/><UIEntry Key=\"e\"/>"
                      "<UILayout Row=\"3\"/><Odd/></UIGroup>";
    Tree tree = Parse(doc);
    auto* group = As<vexar_UIGroup>(tree);
    ASSERT_TRUE(group);
    // Only the field, the group and the plain entry land in c_UIEntry, in document order. The
    // UIGroup at index 1 shows that a group is held as an entry.
    ASSERT_EQ(group->c_UIEntry.size(), 3u);
    EXPECT_NE(dynamic_cast<vexar_UIField*>(group->c_UIEntry[0]), nullptr);
    EXPECT_NE(dynamic_cast<vexar_UIGroup*>(group->c_UIEntry[1]), nullptr);
    // The third entry is exactly a UIEntry, not a subclass: its class ID matches UIEntry's own.
    EXPECT_EQ(group->c_UIEntry[2]->xboGetClassID(), vexar_UIEntry::staticClassID());
    ASSERT_TRUE(group->c_UILayout);
    EXPECT_EQ(group->c_UILayout->m_Row.GetValue(), 3);  // the later layout replaced the earlier
    // Seven children, not eight: the replaced first layout is no longer indexed.
    ASSERT_EQ(group->xboGetChildCount(), 7u);
    // The index order is fixed by kind, not by document order. The dependency comes first, then
    // the entries at 1 to 3, then the layout, the translation, and the generic Odd last.
    EXPECT_EQ(group->xboGetChild(0), group->c_Dependency.get());
    EXPECT_EQ(group->xboGetChild(1), group->c_UIEntry[0]);
    EXPECT_EQ(group->xboGetChild(3), group->c_UIEntry[2]);
    EXPECT_EQ(group->xboGetChild(4), group->c_UILayout.get());
    EXPECT_EQ(group->xboGetChild(5), group->c_UITranslation.get());
    // The unknown child keeps its name, under the group's vexar namespace.
    EXPECT_EQ(QNameToString(group->xboGetChild(6)->getClassID()), "vexar:Odd");
    // Every indexed child, the generic Odd included, reports the group as its parent.
    for (unsigned i = 0; i < group->xboGetChildCount(); ++i) EXPECT_EQ(group->xboGetChild(i)->getParent(), group);
    // The written text follows the same order as the child index.
    const std::string text = Rewrite(doc);
    EXPECT_LT(text.find("<Dependency"), text.find("<UIField"));
    EXPECT_LT(text.find("<UIEntry"), text.find("<UILayout"));
    EXPECT_LT(text.find("<UILayout"), text.find("<UITranslation"));
    EXPECT_LT(text.find("<UITranslation"), text.find("<Odd"));
}

TEST(VexarUI, AFieldInsideAFieldIsAGenericChild) {
    // The field holds a nested UIField and a CustomBase.
    Tree tree = Parse("<UIField xmlns=\"Vexar.xsd\" ParamName=\"a\"><UIField/><CustomBase uiType=\"c\"/></UIField>");
    auto* field = As<vexar_UIField>(tree);
    // CustomBase fills the field's typed member.
    ASSERT_TRUE(field && field->c_CustomBase);
    ASSERT_EQ(field->xboGetChildCount(), 2u);
    // The inner UIField is still built as a vexar_UIField, but it is held as the second, generic
    // child and not as a typed member.
    EXPECT_NE(dynamic_cast<const vexar_UIField*>(field->xboGetChild(1)), nullptr);
    // Generic children are not validated: the inner field lacks its name.
    EXPECT_TRUE(Validates(*field));
}

TEST(VexarUI, EntryAndFieldCompareAsymmetrically) {
    // Entry against field is equal, but field against entry is not. The result depends on which
    // side's type does the comparing.
    EXPECT_TRUE(Equal("<UIEntry xmlns=\"Vexar.xsd\" Key=\"k\"/>", "<UIField xmlns=\"Vexar.xsd\" Key=\"k\"/>"));
    EXPECT_FALSE(Equal("<UIField xmlns=\"Vexar.xsd\" Key=\"k\"/>", "<UIEntry xmlns=\"Vexar.xsd\" Key=\"k\"/>"));
    // Fields that differ only in Key are unequal.
    EXPECT_FALSE(Equal("<UIField xmlns=\"Vexar.xsd\" Key=\"k\"/>", "<UIField xmlns=\"Vexar.xsd\" Key=\"j\"/>"));
    // Modal given as "false" is not equal to Modal left out.
    EXPECT_FALSE(Equal("<UIGroup xmlns=\"Vexar.xsd\" Modal=\"false\"/>", "<UIGroup xmlns=\"Vexar.xsd\"/>"));
    // Unit children compare equal whatever their order.
    EXPECT_TRUE(Equal("<UnitList xmlns=\"Vexar.xsd\"><Unit UnitName=\"mm\"/><Unit UnitName=\"cm\"/></UnitList>",
                      "<UnitList xmlns=\"Vexar.xsd\"><Unit UnitName=\"cm\"/><Unit UnitName=\"mm\"/></UnitList>"));
}

TEST(VexarUI, HoldersOfOneKindLeaveOtherKindsGeneric) {
    // Dependency: tokens first, then entries, then what it does not type.
    EXPECT_EQ(Rewrite("<Dependency xmlns=\"Vexar.xsd\" ParamName=\"p\"><DependencyEntry PropertyName=\"a\"/>"
                      "<ParamValue_String value=\"s\"/><ParamValue_Token value=\"t1\"/>"
                      "<DependencyEntry PropertyName=\"b\"/><ParamValue_Token value=\"t2\"/></Dependency>"),
              Lines({"<Dependency xmlns=\"file:///Vexar.xsd\" ParamName=\"p\">",
                     "\t<ParamValue_Token value=\"t1\"/>",
                     "\t<ParamValue_Token value=\"t2\"/>",
                     "\t<DependencyEntry PropertyName=\"a\" ApplyAtLoadTime=\"true\">",
                     "\t</DependencyEntry>",
                     "\t<DependencyEntry PropertyName=\"b\" ApplyAtLoadTime=\"true\">",
                     "\t</DependencyEntry>",
                     "\t<ParamValue_String value=\"s\"/>",
                     "</Dependency>"}));
    // Of these two values, VariableList types only the string one; the integer stays generic.
    Tree vars = Parse("<VariableList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/>"
                      "<ParamValue_String value=\"s\"/></VariableList>");
    auto* list = As<vexar_VariableList>(vars);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->c_ParamValue_String.size(), 1u);
    EXPECT_EQ(list->xboGetChildCount(), 2u);
    // The typed string child is indexed first, although it came second in the document.
    EXPECT_EQ(list->xboGetChild(0), list->c_ParamValue_String[0]);
}

TEST(VexarUI, LookupsAndConstraintsTakeAnyValueOrRuleInTheirSingleMembers) {
    // The constraint gets two validations, Integer and then Real, and only the later Real is
    // written, with its Min and Max start values. LookupSource gets an integer value and then a
    // tuple list, and only the tuple list remains.
    const char* doc = "<ValidationConstraint xmlns=\"Vexar.xsd\" ParamName=\"p\"><ParamValidation_Integer/>"
                      "<LookupValueList><LookupValue><LookupTranslation><ParamValue_String value=\"x\"/>"
                      "</LookupTranslation><LookupSource><ParamValue_Integer value=\"1\"/><ParamTupleList/>"
                      "</LookupSource></LookupValue></LookupValueList><ParamValidation_Real/></ValidationConstraint>";
    // Written children follow a fixed order, not the input order. The validation comes before
    // LookupValueList, and inside LookupValue the source comes before the translation.
    EXPECT_EQ(Rewrite(doc), Lines({"<ValidationConstraint xmlns=\"file:///Vexar.xsd\" ParamName=\"p\" "
                                   "LiveUpdate=\"true\" DefaultValue=\"true\" DefaultIndex=\"0\" PostInvalid=\"false\">",
                                   "\t<ParamValidation_Real Min=\"0\" Max=\"0\"/>",
                                   "\t<LookupValueList>",
                                   "\t\t<LookupValue>",
                                   "\t\t\t<LookupSource>",
                                   "\t\t\t\t<ParamTupleList>",
                                   "\t\t\t\t</ParamTupleList>",
                                   "\t\t\t</LookupSource>",
                                   "\t\t\t<LookupTranslation>",
                                   "\t\t\t\t<ParamValue_String value=\"x\"/>",
                                   "\t\t\t</LookupTranslation>",
                                   "\t\t</LookupValue>",
                                   "\t</LookupValueList>",
                                   "</ValidationConstraint>"}));
    // LookupValue children compare equal whatever their order, an empty LookupValue among them.
    EXPECT_TRUE(Equal("<LookupValueList xmlns=\"Vexar.xsd\"><LookupValue><LookupSource><ParamValue_Integer "
                      "value=\"1\"/></LookupSource></LookupValue><LookupValue/></LookupValueList>",
                      "<LookupValueList xmlns=\"Vexar.xsd\"><LookupValue/><LookupValue><LookupSource>"
                      "<ParamValue_Integer value=\"1\"/></LookupSource></LookupValue></LookupValueList>"));
}

TEST(VexarUI, DependencyEntryListsItsOptionalNameOnlyWhenSet) {
    // PropertyName is listed here because it is given.
    Tree without = Parse("<DependencyEntry xmlns=\"Vexar.xsd\" PropertyName=\"a\"/>");
    // ApplyAtLoadTime appears without being given, through its start value "true".
    EXPECT_EQ(AttributeNames(*without),
              (std::vector<std::string>{"vexar:PropertyName", "vexar:ApplyAtLoadTime"}));
    // PropertyName is left out here, yet it is still listed.
    Tree with = Parse("<DependencyEntry xmlns=\"Vexar.xsd\" ValueParamName=\"v\"/>");
    // The optional ValueParamName appears only when given, placed between PropertyName and
    // ApplyAtLoadTime.
    EXPECT_EQ(AttributeNames(*with),
              (std::vector<std::string>{"vexar:PropertyName", "vexar:ValueParamName", "vexar:ApplyAtLoadTime"}));
}
