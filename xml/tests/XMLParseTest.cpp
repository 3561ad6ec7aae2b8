/*
 * Checks the parser behind xmltest::Parse on both text and binary input. It covers whitespace
 * trimming, namespace resolution, rejection paths and their traces, limits on entity expansion and
 * depth, header versions, and single-byte damage. The system tracer is shared by the process, so
 * tests that read traces set its flags, clear its texts, and reset the flags to 0 afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "xml/tests/XMLTestSupport.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"

using namespace xmltest;

TEST(XMLParse, TextRunsAreTrimmedAsAWhole)
{
    // Each run between child elements is trimmed on its own: '\n  x & y  ' becomes 'x & y' and '
    // \t z\r\n' becomes 'z', joined as 'x & yz'. Entity and CDATA pieces within one run are not
    // trimmed apart, so ' c ' and ' d' keep their spaces.
    auto root = Parse("<a>\n  x &amp; y  <b>  </b> \t z\r\n</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Text(*root), "x & yz");
    ASSERT_EQ(root->xboGetChildCount(), 1u);
    // The whitespace-only child b ends with empty text.
    EXPECT_EQ(Text(*root->xboGetChild(0)), "");
    auto split = Parse("<a>a &amp; b<![CDATA[ c ]]> d</a>");
    ASSERT_TRUE(split);
    EXPECT_EQ(Text(*split), "a & b c  d");
}

TEST(XMLParse, DefaultAndPrefixedNamespaces)
{
    // The namespace registered here must be the very object the parser assigns to the document's
    // default namespace, so pointer equality is enough.
    const QV_XMLNameSpace* ns = NameSpace("px", "http://example.com/px");
    auto root = Parse("<r xmlns='http://example.com/px'><c/><q:d xmlns:q='http://example.com/qd'/>"
                      "<n xmlns=''><m/></n></r>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getNameSpace(), ns);
    ASSERT_EQ(root->xboGetChildCount(), 3u);
    EXPECT_EQ(root->xboGetChild(0)->getNameSpace(), ns);
    const QV_XMLNameSpace* qd = root->xboGetChild(1)->getNameSpace();
    ASSERT_NE(qd, nullptr);
    EXPECT_EQ(AtomText(qd->getPrefix()), "q");
    // xmlns='' undeclares the default for n, and its child m inherits that.
    EXPECT_EQ(root->xboGetChild(2)->getNameSpace(), nullptr);
    EXPECT_EQ(root->xboGetChild(2)->xboGetChild(0)->getNameSpace(), nullptr);
    // xmlns attributes never become extra attributes.
    std::vector<QV_XMLQName> names;
    root->xboGetAttributeNames(names);
    EXPECT_TRUE(names.empty());
}

TEST(XMLParse, UndeclaredPrefixGivesNoNamespaceAndParsingGoesOn)
{
    // The flags are set before clearing, so only traces from this parse are kept.
    systemTracer().flags = QVS::TRACE_CHECK;
    systemTracer().clear();
    auto root = Parse("<r><zz:c/></r>");
    systemTracer().flags = 0;
    ASSERT_TRUE(root);
    EXPECT_EQ(root->xboGetChild(0)->getNameSpace(), nullptr);
    // An undeclared prefix is traced at check level, the element gets no namespace, and the parse
    // still yields a tree.
    EXPECT_TRUE(traced("QV_XMLDocNameSpaceMgr::getName() UNKNOWN NAME"));
}

TEST(XMLParse, RejectedTextGivesNull)
{
    systemTracer().flags = QVS::TRACE_STRUCTURE;
    // None of these give a tree: unbalanced tags, empty or non-XML input, two roots, a declaration
    // alone, names that are not qualified names, rebinding xml or xmlns, and the plain magic
    // without its version bytes.
    for (const char* text : {"<a><b></a>", "", "no xml", "<a/><b/>", "<?xml version='1.0'?>",
                             // not qualified names, reserved prefixes rebound
                             "<:a/>", "<a:b:c xmlns:a='http://example.com/q'/>", "<a :si:x='1'/>", "<a b:='1'/>",
                             "<a xmlns:xml='http://example.com/q'/>", "<a xmlns:xmlns='http://example.com/q'/>",
                             "VESKQUORIN" /* exactly the plain magic: not binary */}) {
        SCOPED_TRACE(text);
        systemTracer().clear();
        EXPECT_FALSE(Parse(text));
        EXPECT_TRUE(traced("XMLParseFromInputStream (XML) Null Object Expected: XMLBasedObject"));
    }
    systemTracer().flags = 0;
}

// The temporary file's content must never reach the tree. An external general entity expands to
// nothing and an external DTD is not loaded. The parameter-entity case may fail to parse, but if
// it parses it adds nothing.
TEST(XMLParse, ExternalDTDAndEntitiesAreNeverRead)
{
    std::string path = std::string(::testing::TempDir()) + "quorin_secret.txt";
    {
        std::ofstream secret(path);
        secret << "SECRET";
    }
    std::string url = "file://" + path;
    auto withEntity = Parse("<!DOCTYPE r [<!ENTITY e SYSTEM '" + url + "'>]><r>a&e;b</r>");
    ASSERT_TRUE(withEntity);
    EXPECT_EQ(Text(*withEntity), "ab");
    auto withDTD = Parse("<!DOCTYPE r SYSTEM '" + url + "'><r>x</r>");
    ASSERT_TRUE(withDTD);
    EXPECT_EQ(Text(*withDTD), "x");
    auto withParameterEntity = Parse("<!DOCTYPE r [<!ENTITY % p SYSTEM '" + url + "'> %p;]><r>y</r>");
    if (withParameterEntity) {
        EXPECT_EQ(Text(*withParameterEntity), "y");
    }
    std::remove(path.c_str());
}

TEST(XMLParse, EntityExpansionIsBounded)
{
    // Each of a1 to a9 references the level below ten times, so a9 would expand to 10^9 copies of
    // 'lol'. The parse must fail, and it must do so within the time bound.
    std::string doc = "<!DOCTYPE r [<!ENTITY a0 'lol'>";
    for (int i = 1; i < 10; ++i)
        doc += "<!ENTITY a" + std::to_string(i) + " '" + std::string() +
               [&] {
                   std::string refs;
                   for (int k = 0; k < 10; ++k)
                       refs += "&a" + std::to_string(i - 1) + ";";
                   return refs;
               }() +
               "'>";
    doc += "]><r>&a9;</r>";
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Parse(doc));
    // Generous: without the bound this document takes minutes and gigabytes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Ordinary documents use predefined entities freely.
    std::string many = "<r>";
    // 50000 predefined references must not trip the bound; each yields one character.
    for (int i = 0; i < 50000; ++i)
        many += "&amp;";
    many += "</r>";
    auto ok = Parse(many);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Text(*ok).size(), 50000u);
}

TEST(XMLParse, NestingIsCappedAtTheLimit)
{
    // Builds depth nested e elements. QV_XMLMaxDepth levels are accepted and one more is refused.
    auto nest = [](unsigned depth) {
        std::string s;
        for (unsigned i = 0; i < depth; ++i)
            s += "<e>";
        for (unsigned i = 0; i < depth; ++i)
            s += "</e>";
        return s;
    };
    EXPECT_TRUE(Parse(nest(QV_XMLMaxDepth)));
    EXPECT_FALSE(Parse(nest(QV_XMLMaxDepth + 1)));
}

TEST(XMLParse, HeaderSelectsTheForm)
{
    auto root = Element(Name("r"));
    SetAttr(*root, Name("a"), "b");
    std::string plain = XMLWriteToString(*root, 1);
    std::string zip = XMLWriteToString(*root, 3);
    ASSERT_TRUE(Parse(plain));
    ASSERT_TRUE(Parse(zip));
    EXPECT_TRUE(Parse(zip)->xboIsEqual(*root));

    // The minor version is not checked; a major version other than 2 throws.
    std::string minor = plain;
    // The plain header is ten magic bytes and then the major and minor versions, so index 11 is
    // the minor version.
    minor[11] = 7;
    EXPECT_TRUE(Parse(minor));
    systemTracer().flags = QVS::TRACE_STRUCTURE;
    for (std::string bad : {plain, zip}) {
        // Index 10 is the major version in the plain header. The compressed magic has 'Z' at index
        // 10 and its major version at index 13.
        bad[bad[10] == 'Z' ? 13 : 10] = 3;
        systemTracer().clear();
        try {
            Parse(bad);
            ADD_FAILURE() << "no exception";
        } catch (const QVS::Exception& e) {
            EXPECT_EQ(e.getMessage(), u"QV_QuorinParser::QV_QuorinParser: Incorrect MajorVersion");
        }
        // The expected site pins the trace to a fixed source line of the parser, so moving that
        // code changes this expectation.
        EXPECT_EQ("QV_XMLBasedObjectParser:611",
                  tracedFrom("QV_QuorinParser::QV_QuorinParser: Incorrect MajorVersion"));
    }
    systemTracer().flags = 0;
}

TEST(XMLParse, ClassMismatchGivesNull)
{
    systemTracer().flags = QVS::TRACE_STRUCTURE;
    systemTracer().clear();
    QV_XMLQName expected = Name("Wanted", NameSpace("cm", "http://example.com/cm"));
    std::string text = "<r/>";
    // Asking for a named class makes a root of another name give null and a mismatch trace.
    QV_XMLBasedObject* root = XMLParseFromBuffer(text.data(), static_cast<int>(text.size()), expected);
    systemTracer().flags = 0;
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ("QV_XMLBasedObjectParser:659",
              tracedFrom("XMLParseFromInputStream (XML) ClassName Mismatch Expected: cm:Wanted Found: r"));
}

TEST(XMLParse, LargeOutputIsReturnedWhole)
{
    auto root = Element(Name("r"));
    // 5000 children make text longer than 65536 bytes, which must come back whole and end with the
    // closing tag and CR LF.
    for (int i = 0; i < 5000; ++i)
        SetAttr(*AddChild(*root, Name("item")), Name("n"), std::to_string(i));
    std::string text = XMLWriteToString(*root, 0);
    EXPECT_GT(text.size(), 65536u);
    EXPECT_EQ(text.substr(text.size() - 6), "</r>\r\n");
    auto back = Parse(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->xboIsEqual(*root));
}

TEST(XMLParse, DamagedTextFailsCleanly)
{
    // Single-byte changes of a small document either parse (and then write
    // in both forms) or fail with null or an exception; nothing else.
    const std::string good =
        "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e 'x'>]>"
        "<r xmlns='http://example.com/dt' xmlns:p='http://example.com/dp' p:a='1'>"
        "<c b='&amp;&e;'>t&e;<![CDATA[z]]></c><p:d/><n xmlns=''/></r>";
    // Every position is replaced by each of these 14 bytes in turn. The only demand is that each
    // parse ends in a tree, null or a caught exception, and that any tree writes in both text and
    // compressed form.
    const char replacements[] = {'<', '>', '&', ';', ':', '"', '\'', '=', '/', ' ', 'x', '\0', '\xC3', '\xFF'};
    for (size_t at = 0; at < good.size(); ++at) {
        for (char c : replacements) {
            std::string bad = good;
            bad[at] = c;
            try {
                auto tree = Parse(bad);
                if (tree) {
                    XMLWriteToString(*tree, 0);
                    XMLWriteToString(*tree, 3);
                }
            } catch (...) {
            }
        }
    }
}

TEST(XMLParse, UnknownElementsAndParserErrorsAreTraced)
{
    // Both levels are on, so the unknown element is traced once from the text path and once from
    // the binary path, each from its own site.
    systemTracer().flags = QVS::TRACE_UNKNOWN | QVS::TRACE_STRUCTURE;
    systemTracer().clear();
    auto text = Parse("<unk:r xmlns:unk='http://example.com/unk'/>");
    ASSERT_TRUE(text);
    auto binary = Parse(XMLWriteToString(*text, 1));
    ASSERT_TRUE(binary);
    EXPECT_FALSE(Parse("<a><b></a>"));
    systemTracer().flags = 0;
    EXPECT_EQ("QV_XMLBasedObjectParser:188", tracedFrom("XML Parse Unknown Element unk:r"));
    EXPECT_EQ("QV_XMLBasedObjectParser:562", tracedFrom("QUORIN Parse Unknown Element unk:r"));
    bool fatal = false;
    // The last fatal-error trace decides, because each match overwrites fatal.
    for (size_t i = 0; i < systemTracer().texts.size(); ++i)
        if (systemTracer().texts[i].rfind("XercesFatalError ", 0) == 0)
            fatal = systemTracer().sites[i] == "QV_XMLBasedObjectParser:253";
    EXPECT_TRUE(fatal);
}

TEST(XMLParse, LongEntitiesReferencedOftenAreRefused)
{
    // A few long entities referenced thousands of times ("quadratic
    // blowup") stay under the expansion count but would expand a small
    // document into gigabytes; in attribute values too.
    std::string big(100000, 'x');
    std::string refs;
    for (int i = 0; i < 9000; ++i)
        refs += "&e;";
    EXPECT_FALSE(Parse("<!DOCTYPE r [<!ENTITY e '" + big + "'>]><r>" + refs + "</r>"));
    EXPECT_FALSE(Parse("<!DOCTYPE r [<!ENTITY e '" + big + "'>]><r a='" + refs + "'/>"));
    // Short entities used freely still expand.
    auto ok = Parse("<!DOCTYPE r [<!ENTITY e 'abc'>]><r a='&e;'>" + refs + "</r>");
    ASSERT_TRUE(ok);
    EXPECT_EQ(Text(*ok).size(), 27000u);
}
