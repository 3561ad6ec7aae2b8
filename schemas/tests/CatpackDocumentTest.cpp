// Category package documents: the package, its descriptions with the lookup
// family, column information and the parameter and version children of the
// other schemas.
#include "schemas/tests/SchemaTestSupport.h"
#include "schemas/packages/catpack.h"

using namespace schematest;

namespace {

// Wraps lookup markup in a CategoryDescription root in the CategoryPackage namespace, so a test
// can parse one description without building a whole package.
std::string Description(const std::string& lookups) {
    return "<CategoryDescription xmlns=\"CategoryPackage.xsd\">" + lookups + "</CategoryDescription>";
}

}  // namespace

// Feeds a package with prefixed names, shuffled attributes and shuffled children through the
// rewriter, then reparses the result and checks the typed members, validation and cloning against
// that one normalised text.
TEST(CatpackDocument, ConvertsNormalisedThroughAllForms) {
    // Besides the declared attributes, the input carries Owner, which the package does not
    // declare; it comes back as the last attribute, after every declared one.
    const std::string text = Rewrite(
        "<catpack:CategoryPackage xmlns:catpack=\"CategoryPackage.xsd\" xmlns:ver=\"Version.xsd\""
        " xmlns:vexar=\"Vexar.xsd\" DNPTranslationID=\"7\" HelpIDGroups=\"g1 g2\" HelpID=\"help\""
        " DisplayNamePlural=\"Screens\" DisplayNameSingular=\"Screen\" catpack:Name=\"screen\""
        " IconName=\"icons/screen.png\" AllowOverride=\"true\" Owner=\"x\">"
        "<ver:Version Major=\"2\"/>"
        "<catpack:ColumnInfo><catpack:ColumnEntry Name=\"Width\" Type=\"int\" Id=\"w\" UIVisible=\"false\"/>"
        "</catpack:ColumnInfo>"
        "<catpack:PRCategoryInit><vexar:ParamTupleList><vexar:ParamTuple ParamName=\"lpi\">"
        "<vexar:ParamValue_Integer value=\"150\"/></vexar:ParamTuple></vexar:ParamTupleList></catpack:PRCategoryInit>"
        "<catpack:CategoryDescriptionEntry Signature=\"s1\"><catpack:CategoryDescription>"
        "<catpack:CalibrationLookup NoMapFoundPolicy=\"ignore\"/></catpack:CategoryDescription>"
        "</catpack:CategoryDescriptionEntry>"
        "<catpack:CategoryDescriptionEntry Signature=\"s2\"/>"
        "<catpack:CategoryDescription><catpack:RulingMapLookup MinFrequency=\"60\" DotshapePolicy=\"notify\""
        " NoMapFoundPolicy=\"use_default_map\"/></catpack:CategoryDescription>"
        "</catpack:CategoryPackage>");
    EXPECT_EQ(text,
              Lines({"<CategoryPackage xmlns=\"file:///CategoryPackage.xsd\" xmlns:vexar=\"file:///Vexar.xsd\" "
                     "xmlns:ver=\"file:///Version.xsd\" IconName=\"file:///icons/screen.png\" Name=\"screen\" "
                     "DisplayNameSingular=\"Screen\" DisplayNamePlural=\"Screens\" HelpID=\"help\" "
                     "HelpIDGroups=\"g1 g2\" AllowOverride=\"true\" DNSTranslationID=\"-1\" "
                     "DNPTranslationID=\"7\" Owner=\"x\">",
                     "\t<CategoryDescription>",
                     "\t\t<RulingMapLookup NoMapFoundPolicy=\"use_default_map\" DotshapePolicy=\"notify\" "
                     "MinFrequency=\"60\"/>",
                     "\t</CategoryDescription>",
                     "\t<CategoryDescriptionEntry Signature=\"s1\">",
                     "\t\t<CategoryDescription>",
                     "\t\t\t<CalibrationLookup NoMapFoundPolicy=\"ignore\"/>",
                     "\t\t</CategoryDescription>",
                     "\t</CategoryDescriptionEntry>",
                     "\t<CategoryDescriptionEntry Signature=\"s2\">",
                     "\t</CategoryDescriptionEntry>",
                     "\t<PRCategoryInit>",
                     "\t\t<ParamTupleList xmlns=\"file:///Vexar.xsd\">",
                     "\t\t\t<ParamTuple ParamName=\"lpi\">",
                     "\t\t\t\t<ParamValue_Integer value=\"150\"/>",
                     "\t\t\t</ParamTuple>",
                     "\t\t</ParamTupleList>",
                     "\t</PRCategoryInit>",
                     "\t<Version xmlns=\"file:///Version.xsd\" Major=\"2\" Minor=\"0\" Build=\"0\" Patch=\"0\"/>",
                     "\t<ColumnInfo>",
                     "\t\t<ColumnEntry Name=\"Width\" Type=\"int\" Id=\"w\" UIVisible=\"false\" "
                     "UIPhantom=\"false\" Custom=\"false\" TranslationID=\"-1\"/>",
                     "\t</ColumnInfo>",
                     "</CategoryPackage>"}));

    // Parsing the normalised text must give the same typed tree, so the checks below also show
    // that the written form reads back.
    Tree tree = Parse(text);
    auto* root = As<catpack_CategoryPackage>(tree);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->m_IconName.GetValue().GetText(), u"file:///icons/screen.png");
    EXPECT_TRUE(root->m_AllowOverride.GetValue());
    EXPECT_EQ(root->m_DNSTranslationID.GetValue(), -1);
    ASSERT_TRUE(root->c_CategoryDescription && root->c_PRCategoryInit && root->c_Version);
    // c_Lookup holds the lookup through its base type, so the concrete class has to be recovered
    // with a cast.
    auto* ruling = dynamic_cast<catpack_RulingMapLookup*>(root->c_CategoryDescription->c_Lookup.get());
    ASSERT_TRUE(ruling);
    EXPECT_EQ(ruling->m_MinFrequency.GetValue(), 60);
    // Both entries survive, including s2, which has no description.
    EXPECT_EQ(root->c_CategoryDescriptionEntry.size(), 2u);
    ASSERT_TRUE(root->c_PRCategoryInit->c_ParamTupleList);
    EXPECT_EQ(root->c_PRCategoryInit->c_ParamTupleList->c_ParamTuple.size(), 1u);
    EXPECT_EQ(root->c_Version->m_Major.GetValue(), 2);
    // Column information has no typed home anywhere, but keeps its entries typed.
    ASSERT_EQ(root->xboGetChildCount(), 6u);
    // The six children are the description, two entries, PRCategoryInit, Version and ColumnInfo;
    // in written order ColumnInfo comes last, at index 5.
    auto* columns = dynamic_cast<const catpack_ColumnInfo*>(root->xboGetChild(5));
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->c_ColumnEntry.size(), 1u);
    EXPECT_FALSE(columns->c_ColumnEntry[0]->m_UIVisible.GetValue());
    EXPECT_TRUE(Validates(*root));
    // ExpectSameClone is given the normalised text, so the clone must keep the same child order
    // and the undeclared Owner attribute.
    ExpectSameClone(*root, text);
}

// Shows which attributes get written when the input gives none: only those with start values.
TEST(CatpackDocument, AttributeFreeElementsGetTheirStartValues) {
    Tree tree = Parse("<CategoryPackage xmlns=\"CategoryPackage.xsd\"/>");
    ASSERT_TRUE(tree);
    // AllowOverride false and both translation ids -1 are written; Name and the display names have
    // no start value and stay out.
    EXPECT_EQ(Text(*tree), Lines({"<CategoryPackage xmlns=\"file:///CategoryPackage.xsd\" AllowOverride=\"false\" "
                                  "DNSTranslationID=\"-1\" DNPTranslationID=\"-1\">",
                                  "</CategoryPackage>"}));
    // The two display names appear in the list although the text omits them, next to the three
    // attributes with start values; Name, IconName and the help ids do not appear.
    EXPECT_EQ(AttributeNames(*tree),
              (std::vector<std::string>{"catpack:DisplayNameSingular", "catpack:DisplayNamePlural",
                                        "catpack:AllowOverride", "catpack:DNSTranslationID",
                                        "catpack:DNPTranslationID"}));
    // Validation fails here, yet AnEmptyNameCountsAsAbsent validates once both display names are
    // set, so the missing display names decide it.
    EXPECT_FALSE(Validates(*tree));

    // UIVisible starts true when absent, unlike the explicit false in the first test; the other
    // flags start false and TranslationID starts at -1.
    EXPECT_EQ(Rewrite("<ColumnEntry xmlns=\"CategoryPackage.xsd\"/>"),
              Lines({"<ColumnEntry xmlns=\"file:///CategoryPackage.xsd\" UIVisible=\"true\" UIPhantom=\"false\" "
                     "Custom=\"false\" TranslationID=\"-1\"/>"}));
    // Only MinFrequency has a start value, 0; the policies are absent, so they are not written.
    EXPECT_EQ(Rewrite("<RulingMapLookup xmlns=\"CategoryPackage.xsd\"/>"),
              Lines({"<RulingMapLookup xmlns=\"file:///CategoryPackage.xsd\" MinFrequency=\"0\"/>"}));
    // Elements that hold only children, with no attributes, are still written as an open and close
    // pair when empty.
    for (const char* holder : {"CategoryDescription", "CategoryDescriptionEntry", "ColumnInfo", "PRCategoryInit"}) {
        SCOPED_TRACE(holder);
        EXPECT_EQ(Rewrite("<" + std::string(holder) + " xmlns=\"CategoryPackage.xsd\"/>"),
                  Lines({("<" + std::string(holder) + " xmlns=\"file:///CategoryPackage.xsd\">").c_str(),
                         ("</" + std::string(holder) + ">").c_str()}));
    }
}

// An empty Name behaves as if the attribute were missing: the names list keeps its five entries
// and the text has no Name.
TEST(CatpackDocument, AnEmptyNameCountsAsAbsent) {
    Tree package = Parse("<CategoryPackage xmlns=\"CategoryPackage.xsd\" Name=\"\" DisplayNameSingular=\"a\""
                         " DisplayNamePlural=\"b\"/>");
    ASSERT_TRUE(package);
    EXPECT_EQ(AttributeNames(*package).size(), 5u);
    EXPECT_EQ(Text(*package).find("Name=\"\""), std::string::npos);
    EXPECT_TRUE(Validates(*package));

    // On a column entry, Name is listed first even when empty. Since it is then treated as absent,
    // the entry fails validation, while the package above passes without one.
    Tree entry = Parse("<ColumnEntry xmlns=\"CategoryPackage.xsd\" Name=\"\" Type=\"t\" Id=\"i\"/>");
    ASSERT_TRUE(entry);
    EXPECT_EQ(AttributeNames(*entry)[0], "catpack:Name");
    EXPECT_EQ(Text(*entry).find(" Name="), std::string::npos);
    EXPECT_FALSE(Validates(*entry));
}

// CategoryDescription has a single lookup slot. Each lookup read replaces the one before, so the
// ruling lookup is lost and the profile lookup remains. The unknown Other element stays as the
// second child and is written after the lookup.
TEST(CatpackDocument, TheLookupMemberTakesAnyLookupAndKeepsTheLast) {
    Tree tree = Parse(Description("<RulingMapLookup NoMapFoundPolicy=\"notify\" DotshapePolicy=\"notify\"/>"
                                  "<Other/><ProfileMapLookup NoMapFoundPolicy=\"use_no_profile\"/>"));
    auto* description = As<catpack_CategoryDescription>(tree);
    ASSERT_TRUE(description);
    EXPECT_NE(dynamic_cast<catpack_ProfileMapLookup*>(description->c_Lookup.get()), nullptr);
    EXPECT_EQ(description->xboGetChildCount(), 2u);
    EXPECT_EQ(Text(*tree), Lines({"<CategoryDescription xmlns=\"file:///CategoryPackage.xsd\">",
                                  "\t<ProfileMapLookup NoMapFoundPolicy=\"use_no_profile\"/>",
                                  "\t<Other/>",
                                  "</CategoryDescription>"}));

    // A bare lookup declares nothing: its policy is an extra attribute, its
    // children generic.
    const std::string bare = Rewrite(Description("<Lookup NoMapFoundPolicy=\"notify\"><Inner/></Lookup>"));
    // The bare form reads back with its attribute and generic child unchanged.
    EXPECT_EQ(bare, Lines({"<CategoryDescription xmlns=\"file:///CategoryPackage.xsd\">",
                           "\t<Lookup NoMapFoundPolicy=\"notify\">",
                           "\t\t<Inner/>",
                           "\t</Lookup>",
                           "</CategoryDescription>"}));
    tree = Parse(bare);
    description = As<catpack_CategoryDescription>(tree);
    ASSERT_TRUE(description && description->c_Lookup);
    // The class id is exactly the base lookup, not one of the derived lookups.
    EXPECT_EQ(description->c_Lookup->xboGetClassID(), catpack_Lookup::staticClassID());
    EXPECT_EQ(AttributeNames(*description->c_Lookup), (std::vector<std::string>{"catpack:NoMapFoundPolicy"}));
    EXPECT_TRUE(Validates(*tree));
    // Clearing strips what the lookup does not declare and keeps the lookup.
    tree->xboClear(true, true);
    // Clearing leaves the empty lookup element in place inside the description.
    EXPECT_EQ(Text(*tree), Lines({"<CategoryDescription xmlns=\"file:///CategoryPackage.xsd\">", "\t<Lookup/>",
                                  "</CategoryDescription>"}));
}

// Checks class ids through the inheritance chain: a derived lookup is also a base lookup and a DOM
// object, but not a sibling lookup.
TEST(CatpackDocument, DerivedLookupsAreLookupsButNotTheOtherWayRound) {
    Tree tree = Parse(Description("<InkTableMapLookup NoMapFoundPolicy=\"notify\"/>"));
    ASSERT_TRUE(tree);
    const catpack_Lookup* ink = As<catpack_CategoryDescription>(tree)->c_Lookup.get();
    EXPECT_TRUE(ink->xboIsA(catpack_InkTableMapLookup::staticClassID()));
    EXPECT_TRUE(ink->xboIsA(catpack_Lookup::staticClassID()));
    EXPECT_TRUE(ink->xboIsA(QV_XMLBasedObject_DOM::staticClassID()));
    EXPECT_FALSE(ink->xboIsA(catpack_CalibrationLookup::staticClassID()));

    // Equality asks the other to be of this class: a bare lookup matches a
    // derived one, a derived one never matches a bare one.
    const std::string bare = Description("<Lookup/>");
    const std::string derived = Description("<LinearizationLookup NoMapFoundPolicy=\"keep_linear\"/>");
    // Equal is one-directional: the bare lookup accepts the derived one, but the derived one
    // rejects the bare one.
    EXPECT_TRUE(Equal(bare, derived));
    EXPECT_FALSE(Equal(derived, bare));
    // A sibling lookup class with the same policy token is not equal, and neither is the same
    // class with another token.
    EXPECT_FALSE(Equal(derived, Description("<CalibrationLookup NoMapFoundPolicy=\"keep_linear\"/>")));
    EXPECT_FALSE(Equal(derived, Description("<LinearizationLookup NoMapFoundPolicy=\"notify\"/>")));

    // Exclusion is by exact class id.
    const QV_XMLQNameSet lookups{catpack_Lookup::staticClassID()};
    for (const std::string* doc : {&bare, &derived}) {
        Tree source = Parse(*doc);
        ASSERT_TRUE(source);
        Tree copy(source->xboCloneExcluding(lookups));
        // The lookup is dropped only for the bare document; a derived LinearizationLookup has its
        // own id, so it survives the exclusion.
        EXPECT_EQ(As<catpack_CategoryDescription>(copy)->c_Lookup.get() == nullptr, doc == &bare);
    }
}

// Each derived lookup defines its own token constants, and each constant's atom spells the token
// as written in XML.
TEST(CatpackDocument, PolicyTokensAreKeptAsReadAndValidatedWhenMissing) {
    EXPECT_EQ(AtomText(catpack_RulingMapLookup::en_NoMapFoundPolicy_use_default_map.GetValue()), "use_default_map");
    EXPECT_EQ(AtomText(catpack_RulingMapLookup::en_DotshapePolicy_use_from_map.GetValue()), "use_from_map");
    EXPECT_EQ(AtomText(catpack_ProfileMapLookup::en_NoMapFoundPolicy_use_default_profile.GetValue()),
              "use_default_profile");
    EXPECT_EQ(AtomText(catpack_InkTableMapLookup::en_NoMapFoundPolicy_use_no_map.GetValue()), "use_no_map");
    // LinearizationLookup and CalibrationLookup both have a notify token, but each is a separate
    // object.
    EXPECT_NE(&catpack_LinearizationLookup::en_NoMapFoundPolicy_notify,
              &catpack_CalibrationLookup::en_NoMapFoundPolicy_notify);
    // A token outside the known set is kept and written back as read, not rejected or replaced.
    EXPECT_EQ(Rewrite(Description("<CalibrationLookup NoMapFoundPolicy=\"Whatever\"/>")),
              Lines({"<CategoryDescription xmlns=\"file:///CategoryPackage.xsd\">",
                     "\t<CalibrationLookup NoMapFoundPolicy=\"Whatever\"/>", "</CategoryDescription>"}));

    // Each case pairs a lookup with its expected validity once placed in an otherwise valid
    // package.
    struct Case {
        const char* lookup;
        bool valid;
    } cases[] = {
        {"<RulingMapLookup NoMapFoundPolicy=\"notify\" DotshapePolicy=\"notify\"/>", true},
        {"<RulingMapLookup NoMapFoundPolicy=\"notify\"/>", false},
        {"<RulingMapLookup DotshapePolicy=\"notify\"/>", false},
        {"<LinearizationLookup/>", false},
        {"<ProfileMapLookup/>", false},
        {"<CalibrationLookup/>", false},
        {"<InkTableMapLookup/>", false},
        {"<Lookup/>", true},
    };
    // RulingMapLookup is valid only with both policies. Each other derived lookup fails without
    // NoMapFoundPolicy, while the bare Lookup needs none.
    for (const Case& c : cases) {
        // The package gets both display names so that, in each case, only the lookup decides
        // validity.
        const std::string doc = "<CategoryPackage xmlns=\"CategoryPackage.xsd\" DisplayNameSingular=\"a\""
                                " DisplayNamePlural=\"b\"><CategoryDescriptionEntry>" +
                                Description(c.lookup) + "</CategoryDescriptionEntry></CategoryPackage>";
        ASSERT_NO_FATAL_FAILURE(ExpectValidity(doc, c.valid));
    }
}

// Boolean flags accept the lowercase true and false seen above; "1" and "TRUE" make the whole
// parse be refused instead of being converted.
TEST(CatpackDocument, ARefusedFlagEndsTheParse) {
    for (const char* doc : {"<ColumnEntry xmlns=\"CategoryPackage.xsd\" UIVisible=\"1\"/>",
                            "<CategoryPackage xmlns=\"CategoryPackage.xsd\" AllowOverride=\"TRUE\"/>"}) {
        EXPECT_TRUE(Refused(doc)) << doc;
    }
}
