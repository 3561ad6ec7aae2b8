#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/tests/XMLTestSupport.h"
#include "psio/QVPS_StringInputStream.h"

using namespace xmltest;

// Large XML text is parsed on a worker thread while the calling thread
// builds the tree (XMLParseFromBuffer); a stream is parsed on the calling
// thread alone (XMLParseFromInputStream). Both must give the same tree, the
// same refusals and the same traces.

namespace {

struct Outcome {
    bool parsed = false;
    std::string xml;
    std::string binary;
    std::vector<std::string> traces;
};

Outcome Convert(const std::string& text, bool worker)
{
    systemTracer().flags = QVS::TRACE_STRUCTURE | QVS::TRACE_UNKNOWN;
    systemTracer().clear();
    std::unique_ptr<QV_XMLBasedObject> root;
    if (worker) {
        root = Parse(text);
    } else {
        QVPS_StringInputStream stream(text.data(), static_cast<uint32_t>(text.size()), false);
        root.reset(XMLParseFromInputStream(stream, QV_XMLBasedObject::staticClassID()));
    }
    systemTracer().flags = 0;
    Outcome out;
    out.traces = systemTracer().texts;
    if (root) {
        EXPECT_TRUE(QV_XMLTreeInvariantsHold(*root));
        out.parsed = true;
        out.xml = XMLWriteToString(*root, 0);
        out.binary = XMLWriteToString(*root, 1);
    }
    return out;
}

// Every kind of event and value source the tree builder meets, many times
// over, so that the text is well past the size that brings the worker in.
const std::string kProlog =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<!DOCTYPE r [\n"
    "  <!ENTITY e 'expanded &amp; text'>\n"
    "  <!ENTITY nested '<n a=\"&e;\">in &e;</n>'>\n"
    "  <!ATTLIST item kind CDATA 'fixed-default' p:extra CDATA 'prefixed default'>\n"
    "]>\n"
    "<?first instruction?>\n"
    "<r xmlns='urn:default' xmlns:p='urn:p' xml:lang='en'>\n";
const std::string kBody =
    "  <item id='1'>  text &e; &#233;&#x1F600; more  </item>\n"
    "  <p:item p:a='&e;' b='tab&#9;nl&#10;'><![CDATA[ <not a tag> & ]]>&nested;</p:item>\n"
    "  <?pi data?><!-- comment -->\n"
    "  <q xmlns=''>no namespace<item/>\n   \n</q>\n"
    "  <x:e xmlns:x='urn:x' x:y='1'>mixed<c/>runs<c/>of text</x:e>\n"
    "  <unk>\xC3\xA9\xE2\x82\xAC text</unk>\n";

std::string Document(const std::string& body, size_t copies, const std::string& tail = "")
{
    return kProlog + Repeat(body, copies) + tail + "</r>";
}

void ExpectSame(const std::string& text)
{
    const Outcome one = Convert(text, false);
    const Outcome two = Convert(text, true);
    EXPECT_EQ(one.parsed, two.parsed);
    EXPECT_TRUE(one.xml == two.xml);
    EXPECT_TRUE(one.binary == two.binary);
    EXPECT_EQ(one.traces, two.traces);
}

}  // namespace

TEST(ParseAhead, OneThreadAndTwoBuildTheSameTree)
{
    const std::string text = Document(kBody, 2000);
    ASSERT_GT(text.size(), 512u * 1024);
    ExpectSame(text);
    EXPECT_TRUE(Convert(text, true).parsed);
    // Long runs of text and long values, handed over in pieces.
    const std::string longText(300000, 'a');
    ExpectSame(Document("<t v='" + longText + "'>" + longText + "&e;" + longText + "</t>", 2));
}

TEST(ParseAhead, RefusalsLateInALargeDocumentAreTheSame)
{
    const std::string bigEntity(10000, 'x');
    std::string refs;
    for (int i = 0; i < 3000; ++i)
        refs += "&big;";
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<d>";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        // Found by the parser.
        {"malformed", Document(kBody, 2000, "<a></b>")},
        {"undeclared entity", Document(kBody, 2000, "&nothing;")},
        {"text after the root", Document(kBody, 2000) + "<s/>"},
        {"truncated", Document(kBody, 2000).substr(0, 100000)},
        // Found while the tree is built.
        {"nesting", Document(kBody, 2000, deep)},
        {"not a qualified name", Document(kBody, 2000, "<a:b:c/>")},
        {"reserved prefix", Document(kBody, 2000, "<z xmlns:xmlns='urn:z'/>")},
        // Budgets: what the document expands to (tree side), the parser's
        // work on start tags and its memory (parser side).
        {"expansion", "<!DOCTYPE r [<!ENTITY big '" + bigEntity + "'>]><r>" + Repeat("<b>t</b>", 10000) + refs + "</r>"},
        {"tag work", "<!DOCTYPE r [<!ATTLIST b" + [] {
             std::string d;
             for (int i = 0; i < 1000; ++i)
                 d += " d" + std::to_string(i) + " CDATA #IMPLIED";
             return d;
         }() + ">]><r>" + Repeat("<b/>", 100000) + "</r>"},
        {"parser memory", "<!DOCTYPE r [<!ENTITY e '" + std::string(100000, 'x') + "'>]><r a='" +
                              Repeat("&e;", 9000) + "'/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.text.size(), 64u * 1024);
        EXPECT_FALSE(Convert(c.text, true).parsed);
        ExpectSame(c.text);
    }
}

TEST(ParseAhead, AnEarlyRefusalStopsTheParserOfAHugeDocument)
{
    // The tree side refuses at the first tag; the parser must stop rather
    // than read the rest (or wait for ever on a full queue).
    const std::string text = "<r><a:b:c/>" + Repeat("<item a='1'>text</item>", 2000000) + "</r>";
    EXPECT_FALSE(Convert(text, true).parsed);
}
