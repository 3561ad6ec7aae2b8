// Parameter values, value lists, tuples, names and validations.
#include <cmath>

#include "schemas/tests/SchemaTestSupport.h"

using namespace schematest;

namespace {

// The namespace is declared in its short form, so every written line shows what that form becomes.
std::string One(const std::string& element) { return "<" + element + " xmlns=\"Vexar.xsd\"/>"; }

}  // namespace

// Integer, boolean and real are written with a zero or false value even when none was given, and
// they validate. The string, date, time, binary, URI and pair kinds write nothing and fail
// validation until a value is set. The base ParamValue has no value at all and validates.
TEST(VexarParamValue, EveryKindWithoutItsValue) {
    struct Case {
        const char* element;
        const char* written;  // the line written back
        bool valid;
    } cases[] = {
        {"ParamValue_Integer", "<ParamValue_Integer xmlns=\"file:///Vexar.xsd\" value=\"0\"/>", true},
        {"ParamValue_Boolean", "<ParamValue_Boolean xmlns=\"file:///Vexar.xsd\" value=\"false\"/>", true},
        {"ParamValue_Real", "<ParamValue_Real xmlns=\"file:///Vexar.xsd\" value=\"0\"/>", true},
        {"ParamValue_String", "<ParamValue_String xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_AnsiString", "<ParamValue_AnsiString xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_Token", "<ParamValue_Token xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_Binary", "<ParamValue_Binary xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_Date", "<ParamValue_Date xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_DateTime", "<ParamValue_DateTime xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_Time", "<ParamValue_Time xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_URI", "<ParamValue_URI xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue_XYPair", "<ParamValue_XYPair xmlns=\"file:///Vexar.xsd\"/>", false},
        {"ParamValue", "<ParamValue xmlns=\"file:///Vexar.xsd\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Tree tree = Parse(One(c.element));
        ASSERT_TRUE(tree);
        EXPECT_EQ(Rewrite(One(c.element)), Lines({c.written}));
        EXPECT_EQ(Validates(*tree), c.valid);
        // The value is listed whether set or not; the base lists nothing.
        EXPECT_EQ(AttributeNames(*tree).size(), std::string(c.element) == "ParamValue" ? 0u : 1u);
        // Every kind, the base included, answers true for the base class ID, which lets any of
        // them fill a value slot.
        EXPECT_TRUE(tree->xboIsA(vexar_ParamValue::staticClassID()));
    }
}

TEST(VexarParamValue, EmptyOrUnsetValuesAreNotWritten) {
    // An empty string and the XYPair value "-1 -1" count as unset. Like an absent value, each is
    // left out of the written text and fails validation.
    for (const char* doc : {"<ParamValue_String xmlns=\"Vexar.xsd\" value=\"\"/>",
                            "<ParamValue_AnsiString xmlns=\"Vexar.xsd\" value=\"\"/>",
                            "<ParamValue_XYPair xmlns=\"Vexar.xsd\" value=\"-1 -1\"/>"}) {
        SCOPED_TRACE(doc);
        Tree tree = Parse(doc);
        ASSERT_TRUE(tree);
        EXPECT_EQ(Text(*tree).find("value="), std::string::npos);
        EXPECT_FALSE(Validates(*tree));
    }
}

TEST(VexarParamValue, AURIWithoutSchemeBecomesAFileURIAndCountsAsSet) {
    // "dir/name.txt" has no scheme, so it is stored with a file scheme in front. That stored form
    // is non-empty, so validation passes.
    Tree tree = Parse("<ParamValue_URI xmlns=\"Vexar.xsd\" value=\"dir/name.txt\"/>");
    ASSERT_TRUE(tree);
    EXPECT_TRUE(Validates(*tree));
    EXPECT_NE(Text(*tree).find("value=\"file:"), std::string::npos);
}

TEST(VexarParamValue, ValueListKeepsMixedKindsInOrderAndUnknownChildrenAfterThem) {
    // The kinds stay in input order, and the nested list counts as a value. Mistyped is unknown,
    // so it moves after all values. The outer list gains Sorted="true" by default, while the inner
    // one keeps its explicit false.
    const std::string doc = "<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/>"
                            "<Mistyped/><ParamValue_String value=\"s\"/><ParamValue/>"
                            "<ParamValueList Sorted=\"false\"/></ParamValueList>";
    EXPECT_EQ(Rewrite(doc), Lines({"<ParamValueList xmlns=\"file:///Vexar.xsd\" Sorted=\"true\">",
                                   "\t<ParamValue_Integer value=\"1\"/>",
                                   "\t<ParamValue_String value=\"s\"/>",
                                   "\t<ParamValue/>",
                                   "\t<ParamValueList Sorted=\"false\">",
                                   "\t</ParamValueList>",
                                   "\t<Mistyped/>",
                                   "</ParamValueList>"}));
    Tree tree = Parse(doc);
    auto* list = As<vexar_ParamValueList>(tree);
    ASSERT_TRUE(list);
    // Four typed values plus the one generic child make five children. The generic child sits
    // last, at index 4, and its class ID keeps its own local name in the vexar namespace.
    EXPECT_EQ(list->c_ParamValue.size(), 4u);
    EXPECT_EQ(list->xboGetChildCount(), 5u);
    EXPECT_EQ(QNameToString(list->xboGetChild(4)->getClassID()), "vexar:Mistyped");
}

TEST(VexarParamValue, Equality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        // Lists ignore order; matches are not consumed.
        {"<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/><ParamValue_String value=\"x\"/>"
         "</ParamValueList>",
         "<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_String value=\"x\"/><ParamValue_Integer value=\"1\"/>"
         "</ParamValueList>",
         true},
        {"<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/><ParamValue_Integer value=\"1\"/>"
         "</ParamValueList>",
         "<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/><ParamValue_Integer value=\"2\"/>"
         "</ParamValueList>",
         true},
        {"<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/><ParamValue_Integer value=\"2\"/>"
         "</ParamValueList>",
         "<ParamValueList xmlns=\"Vexar.xsd\"><ParamValue_Integer value=\"1\"/><ParamValue_Integer value=\"1\"/>"
         "</ParamValueList>",
         false},
        {"<ParamValueList xmlns=\"Vexar.xsd\"/>", "<ParamValueList xmlns=\"Vexar.xsd\" Sorted=\"false\"/>", false},
        // Kinds never equal each other.
        {"<ParamValue_Integer xmlns=\"Vexar.xsd\" value=\"5\"/>", "<ParamValue_Real xmlns=\"Vexar.xsd\" value=\"5\"/>",
         false},
        {"<ParamValue_Integer xmlns=\"Vexar.xsd\" value=\"5\"/>",
         "<ParamValue_String xmlns=\"Vexar.xsd\" value=\"5\"/>", false},
        // The base asks only whether the other is a parameter value.
        {"<ParamValue xmlns=\"Vexar.xsd\"/>", "<ParamValue_Integer xmlns=\"Vexar.xsd\"/>", true},
        {"<ParamValue_Integer xmlns=\"Vexar.xsd\"/>", "<ParamValue xmlns=\"Vexar.xsd\"/>", false},
        // Tuple lists ignore order; a tuple without value differs from one with.
        {"<ParamTupleList xmlns=\"Vexar.xsd\"><ParamTuple ParamName=\"a\"/><ParamTuple ParamName=\"b\"/>"
         "</ParamTupleList>",
         "<ParamTupleList xmlns=\"Vexar.xsd\"><ParamTuple ParamName=\"b\"/><ParamTuple ParamName=\"a\"/>"
         "</ParamTupleList>",
         true},
        {"<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"/>",
         "<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"><ParamValue_Integer/></ParamTuple>", false},
        {"<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"><ParamValue_Integer/></ParamTuple>",
         "<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Equal(c.a, c.b), c.equal);
    }
}

TEST(VexarParamValue, ARealThatIsNotANumberEqualsNothing) {
    Tree tree = Parse("<ParamValue_Real xmlns=\"Vexar.xsd\"/>");
    auto* real = As<vexar_ParamValue_Real>(tree);
    ASSERT_TRUE(real);
    // NaN never compares equal to itself as a double, so a real holding NaN is unequal even to
    // itself.
    real->m_value.SetValue(std::nan(""));
    EXPECT_FALSE(real->xboIsEqual(*real));
}

TEST(VexarParamTuple, NestedTupleListsAndTheLaterValueWins) {
    // The tuple reads an integer and then a tuple list. Only the later one is kept as its single
    // value, so the child count is 1 and the written output has no integer.
    const std::string doc = "<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"outer\"><ParamValue_Integer value=\"1\"/>"
                            "<ParamTupleList><ParamTuple ParamName=\"inner\"><ParamValue_String value=\"v\"/>"
                            "</ParamTuple></ParamTupleList></ParamTuple>";
    EXPECT_EQ(Rewrite(doc), Lines({"<ParamTuple xmlns=\"file:///Vexar.xsd\" ParamName=\"outer\">",
                                   "\t<ParamTupleList>",
                                   "\t\t<ParamTuple ParamName=\"inner\">",
                                   "\t\t\t<ParamValue_String value=\"v\"/>",
                                   "\t\t</ParamTuple>",
                                   "\t</ParamTupleList>",
                                   "</ParamTuple>"}));
    Tree tree = Parse(doc);
    auto* tuple = As<vexar_ParamTuple>(tree);
    ASSERT_TRUE(tuple);
    EXPECT_EQ(tuple->xboGetChildCount(), 1u);
    EXPECT_TRUE(tuple->c_ParamValue->xboIsA(vexar_ParamTupleList::staticClassID()));
    // A validation constraint is a parameter value as well.
    Tree vc = Parse("<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"><ValidationConstraint ParamName=\"c\"/>"
                    "</ParamTuple>");
    auto* t2 = As<vexar_ParamTuple>(vc);
    ASSERT_TRUE(t2);
    EXPECT_NE(dynamic_cast<vexar_ValidationConstraint*>(t2->c_ParamValue.get()), nullptr);
}

TEST(VexarParamTuple, EmptyHoldersKeepAnEndTagAndANameIsAnEmptyElement) {
    // Empty tuples and tuple lists get an end tag, but ParamName entries are self-closing, even
    // with no name.
    EXPECT_EQ(Rewrite("<ParamTuple xmlns=\"Vexar.xsd\" ParamName=\"a\"/>"),
              Lines({"<ParamTuple xmlns=\"file:///Vexar.xsd\" ParamName=\"a\">", "</ParamTuple>"}));
    EXPECT_EQ(Rewrite("<ParamTupleList xmlns=\"Vexar.xsd\"/>"),
              Lines({"<ParamTupleList xmlns=\"file:///Vexar.xsd\">", "</ParamTupleList>"}));
    EXPECT_EQ(Rewrite("<ParamNameList xmlns=\"Vexar.xsd\"><ParamName ParamName=\"n\"/><ParamName/></ParamNameList>"),
              Lines({"<ParamNameList xmlns=\"file:///Vexar.xsd\">", "\t<ParamName ParamName=\"n\"/>",
                     "\t<ParamName/>", "</ParamNameList>"}));
    Tree names = Parse("<ParamNameList xmlns=\"Vexar.xsd\"><ParamName ParamName=\"n\"/><ParamName/></ParamNameList>");
    ASSERT_TRUE(names);
    // The nameless ParamName makes the list invalid, yet its attribute list still reports
    // ParamName.
    EXPECT_FALSE(Validates(*names));
    EXPECT_EQ(AttributeNames(*names->xboGetChild(1)), std::vector<std::string>{"vexar:ParamName"});
}

// The integer rule starts at Min 0 and Max 100, and the real rule at 0 and 0. String options are
// written only when present, and an empty EnabledChars is dropped while MinChars="0" is kept. The
// list rule writes its options in declared order, not input order. Each case still validates.
TEST(VexarParamValidation, StartValuesAndWhatIsWritten) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<ParamValidation_Integer xmlns=\"Vexar.xsd\"/>",
         "<ParamValidation_Integer xmlns=\"file:///Vexar.xsd\" Min=\"0\" Max=\"100\"/>"},
        {"<ParamValidation_Real xmlns=\"Vexar.xsd\"/>",
         "<ParamValidation_Real xmlns=\"file:///Vexar.xsd\" Min=\"0\" Max=\"0\"/>"},
        {"<ParamValidation_String xmlns=\"Vexar.xsd\"/>", "<ParamValidation_String xmlns=\"file:///Vexar.xsd\"/>"},
        {"<ParamValidation_String xmlns=\"Vexar.xsd\" EnabledChars=\"\" MinChars=\"0\"/>",
         "<ParamValidation_String xmlns=\"file:///Vexar.xsd\" MinChars=\"0\"/>"},
        {"<ParamValidation_List xmlns=\"Vexar.xsd\" MinLines=\"2\" DisabledChars=\"x\" MaxChars=\"9\" Min=\"1\"/>",
         "<ParamValidation_List xmlns=\"file:///Vexar.xsd\" MaxChars=\"9\" DisabledChars=\"x\" MinLines=\"2\" "
         "Min=\"1\"/>"},
        {"<ParamValidation xmlns=\"Vexar.xsd\" Max=\"5\"/>", "<ParamValidation xmlns=\"file:///Vexar.xsd\" Max=\"5\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Rewrite(c.in), Lines({c.out}));
        Tree tree = Parse(c.in);
        ASSERT_TRUE(tree);
        EXPECT_TRUE(Validates(*tree));
    }
    Tree none = Parse("<ParamValidation_String xmlns=\"Vexar.xsd\"/>");
    // Optional options are listed only when present. With MinChars alone, looking up MaxChars
    // returns null.
    EXPECT_TRUE(AttributeNames(*none).empty());
    Tree minOnly = Parse("<ParamValidation_String xmlns=\"Vexar.xsd\" MinChars=\"3\"/>");
    EXPECT_EQ(AttributeNames(*minOnly), std::vector<std::string>{"vexar:MinChars"});
    auto* v = As<vexar_ParamValidation_String>(minOnly);
    EXPECT_EQ(v->xboGetAttribute(vexar_ParamValidation_String::qn_MaxChars), nullptr);
}

TEST(VexarParamValidation, Equality) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"<ParamValidation_List xmlns=\"Vexar.xsd\" MaxLines=\"0\"/>", "<ParamValidation_List xmlns=\"Vexar.xsd\"/>",
         false},
        {"<ParamValidation_String xmlns=\"Vexar.xsd\" EnabledChars=\"\"/>",
         "<ParamValidation_String xmlns=\"Vexar.xsd\"/>", true},
        {"<ParamValidation_Integer xmlns=\"Vexar.xsd\" Min=\"1\" Max=\"2\"/>",
         "<ParamValidation_Real xmlns=\"Vexar.xsd\" Min=\"1\" Max=\"2\"/>", false},
        {"<ParamValidation xmlns=\"Vexar.xsd\"/>", "<ParamValidation_Integer xmlns=\"Vexar.xsd\"/>", true},
        {"<ParamValidation_Integer xmlns=\"Vexar.xsd\"/>", "<ParamValidation xmlns=\"Vexar.xsd\"/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Equal(c.a, c.b), c.equal);
    }
    // A copy creates its own optional values.
    Tree list = Parse("<ParamValidation_List xmlns=\"Vexar.xsd\" MaxLines=\"4\"/>");
    // The clone gets a new MaxLines holding the same 4, and the MinLines that was absent stays
    // absent.
    Tree copy(list->xboClone());
    auto* original = As<vexar_ParamValidation_List>(list);
    auto* copied = As<vexar_ParamValidation_List>(copy);
    ASSERT_TRUE(original && copied && copied->m_MaxLines);
    EXPECT_NE(copied->m_MaxLines.get(), original->m_MaxLines.get());
    EXPECT_EQ(copied->m_MaxLines->GetValue(), 4);
    EXPECT_FALSE(copied->m_MinLines);
}
