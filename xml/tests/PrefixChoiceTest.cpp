#include <gtest/gtest.h>

#include <regex>

#include "xml/tests/XMLTestSupport.h"
#include "xml/inc/QV_XMLNameCheck.h"

using namespace xmltest;

namespace {

std::string Expanded(const QV_XMLQName& name)
{
    std::string out = "{";
    if (const QV_XMLNameSpace* ns = name.getNameSpace())
        for (char16_t u : ns->getURI().GetValue().GetText())
            out += static_cast<char>(u);
    return out + "}" + AtomText(name.getLocalName());
}

// Namespace name and local name of every element and attribute, in document
// order (attributes sorted: extra attributes keep no order).
std::string Names(const QV_XMLBasedObject& e)
{
    std::vector<QV_XMLQName> names;
    e.xboGetAttributeNames(names);
    std::vector<std::string> attributes;
    for (const QV_XMLQName& n : names)
        attributes.push_back(Expanded(n) + "=" + AttrValue(e, n));
    std::sort(attributes.begin(), attributes.end());
    std::string out = "<" + Expanded(e.getClassID());
    for (const std::string& a : attributes)
        out += " " + a;
    out += ">";
    for (unsigned i = 0; i < e.xboGetChildCount(); ++i)
        out += Names(*e.xboGetChild(i));
    return out + "</>";
}

std::string Binary(std::initializer_list<std::string> parts)
{
    std::string out = kPlainHeader;
    for (const std::string& p : parts)
        out += p;
    return out;
}

// First-use atom and short Unicode string of ASCII text.
std::string A(const std::string& s)
{
    return Bytes({0x32, static_cast<int>(s.size())}) + s;
}

std::string S(const std::string& s)
{
    return Bytes({0x33, static_cast<int>(s.size() + 1), static_cast<int>(s.size())}) + s;
}

const std::string kEmpty = Bytes({0x12});

}  // namespace

TEST(PrefixChoice, EveryWrittenFormReadsBackToTheSameNames)
{
    struct Case {
        const char* what;
        const char* before;   // converted first, in the same process
        const char* text;
    } cases[] = {
        {"one prefix, two namespaces, sibling scopes", nullptr,
         "<r><a xmlns:p='urn:pc-one' p:x='1'/><b xmlns:p='urn:pc-two' p:y='2'/></r>"},
        {"two namespaces that learned one prefix earlier", "<a xmlns:pc='urn:pc-five'/>",
         "<r xmlns:q='urn:pc-five' xmlns:pc='urn:pc-six' q:x='1' pc:y='2'/>"},
        {"a prefix rebound inside a namespaced subtree", nullptr,
         "<r xmlns='urn:pc-d' xmlns:p='urn:pc-a' p:v='0'><a xmlns:p='urn:pc-b' p:x='1'><c xmlns='urn:pc-e' p:z='3'/>"
         "</a><b p:y='2'/></r>"},
        {"a made-up prefix the document itself uses", "<a xmlns:ns0='urn:pc-seven'/>",
         "<r xmlns:ns0='urn:pc-eight'><a xmlns:p='urn:pc-seven' ns0:x='1' p:y='2'/>"
         "<b xmlns:p='urn:pc-nine' p:z='3'/></r>"},
        {"an element named by a prefix its attribute's namespace also learned", "<p:a xmlns:p='urn:pc-ten'/>",
         "<p:r xmlns:p='urn:pc-eleven' xmlns:q='urn:pc-ten' q:x='1'><q:c p:y='2'/></p:r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before != nullptr)
            ASSERT_TRUE(Parse(c.before));
        auto tree = Parse(c.text);
        ASSERT_TRUE(tree);
        const std::string names = Names(*tree);
        for (int flags : {0, 1, 3}) {
            const std::string written = XMLWriteToString(*tree, flags);
            auto back = Parse(written);
            ASSERT_TRUE(back) << written;
            EXPECT_EQ(Names(*back), names) << flags << "\n" << written;
        }
    }
}

TEST(PrefixChoice, OwnPrefixesStayAndOnlyTheConflictGetsAnother)
{
    auto tree = Parse("<r><a xmlns:p='urn:pc-twelve' p:x='1'/><b xmlns:p='urn:pc-thirteen' p:y='2'/></r>");
    ASSERT_TRUE(tree);
    const std::string text = XMLWriteToString(*tree, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m,
                                  std::regex("^<\\?xml[^\\n]*\\n<r xmlns:p=\"file:///urn:pc-twelve\" "
                                             "xmlns:(ns[0-9]+)=\"file:///urn:pc-thirteen\">\r\n"
                                             "\t<a p:x=\"1\"/>\r\n\t<b (ns[0-9]+):y=\"2\"/>\r\n</r>\r\n$")))
        << text;
    EXPECT_EQ(m[1], m[2]);
}

TEST(PrefixChoice, APrefixTwoNamespacesClaimGoesToTheOlderWhicheverIsMetFirst)
{
    // Both namespaces know "pco" as their own prefix. Attributes come in an
    // order that may follow the order they were read in: were the prefix
    // given in the order met, text read back could come out with the other
    // choice, and a conversion would never settle.
    ASSERT_TRUE(Parse("<a xmlns:pco='urn:pc-older'/>"));
    ASSERT_TRUE(Parse("<a xmlns:pco='urn:pc-newer'/>"));
    const char* const orders[] = {
        "<r xmlns:p='urn:pc-older' xmlns:q='urn:pc-newer'><c q:y='1'/><d p:x='2'/></r>",
        "<r xmlns:p='urn:pc-older' xmlns:q='urn:pc-newer'><d p:x='2'/><c q:y='1'/></r>",
    };
    for (const char* text : orders) {
        SCOPED_TRACE(text);
        auto tree = Parse(text);
        ASSERT_TRUE(tree);
        const std::string written = XMLWriteToString(*tree, 0);
        EXPECT_NE(written.find(" xmlns:pco=\"file:///urn:pc-older\""), std::string::npos) << written;
        EXPECT_NE(written.find(" pco:x=\"2\""), std::string::npos) << written;
    }
}

TEST(PrefixChoice, NamesWithoutAWrittenFormAreRefusedOnReading)
{
    const std::string namespacedRoot = kEmpty + A("xmlns") + S("urn:pc-r");
    struct Case {
        const char* what;
        std::string input;
    } cases[] = {
        {"binary: attribute prefix bound nowhere, inside a namespace",
         Binary({"\x04", namespacedRoot, "\x01", kEmpty, A("e"), "\x03", A("q"), A("k"), S("v"), "\x02"})},
        {"binary: attribute that would be written as xmlns",
         Binary({"\x04", namespacedRoot, "\x01", kEmpty, A("e"), "\x03", kEmpty, A("xmlns"), S("v"), "\x02"})},
        {"binary: element in the xmlns namespace",
         Binary({"\x04", kEmpty, A("xmlns"), S("http://www.w3.org/2000/xmlns/"), "\x01", kEmpty, A("e"), "\x02"})},
        {"binary: a prefix bound to the xmlns namespace",
         Binary({"\x04", A("xmlns"), A("p"), S("http://www.w3.org/2000/xmlns/"), "\x01", kEmpty, A("e"), "\x02"})},
        {"text: attribute prefix bound nowhere, inside a namespace", "<a xmlns='urn:pc-r' q:k='v'/>"},
        {"text: attribute in its element's namespace named xmlns",
         "<a xmlns='urn:pc-r' xmlns:p='urn:pc-r' p:xmlns='v'/>"},
        {"text: default namespace is the xmlns namespace", "<a xmlns='http://www.w3.org/2000/xmlns/'/>"},
        // The readers agree: the declaration itself is refused.
        {"text: the xmlns namespace declared as the default where no element takes it",
         "<xml:a xmlns='http://www.w3.org/2000/xmlns/'/>"},
        {"binary: the xmlns namespace declared as the default where no element takes it",
         Binary({"\x04", kEmpty, A("xmlns"), S("http://www.w3.org/2000/xmlns/"), "\x01", A("xml"), A("e"), "\x02"})},
        {"text: a prefix bound to the xmlns namespace", "<a xmlns:p='http://www.w3.org/2000/xmlns/'/>"},
        // The text writer would show the character by value: another namespace.
        {"binary: namespace name holding a character XML 1.0 cannot",
         Binary({"\x04", A("xmlns"), A("p"), S("urn:pc-\x02" "c"), "\x01", A("p"), A("e"), "\x02"})},
        {"text: XML 1.1 namespace name holding a character XML 1.0 cannot",
         "<?xml version='1.1'?><p:a xmlns:p='urn:pc-&#2;c'/>"},
        {"text: XML 1.1 default namespace name holding one", "<?xml version='1.1'?><a xmlns='urn:pc-&#x1f;c'/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Parse(c.input));
    }

    // Outside any namespace an undeclared prefix still just drops away, and
    // a name that merely begins with xmlns is an attribute.
    auto lenient = Parse("<a q:k='v' xmlnsfoo='1'/>");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(Names(*lenient), "<{}a {}k=v {}xmlnsfoo=1></>");
    auto back = Parse(XMLWriteToString(*lenient, 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(Names(*back), Names(*lenient));
}

namespace {

// The text of a namespace name in an attribute value: a tab taken as it is
// would read as a space.
std::string InText(const std::string& name)
{
    return std::regex_replace(name, std::regex("\t"), "&#9;");
}

// Every written form of the tree reads back to the same names.
void ExpectWrittenFormsReadBack(const QV_XMLBasedObject& tree)
{
    for (int flags : {0, 1, 3}) {
        const std::string written = XMLWriteToString(tree, flags);
        auto back = Parse(written);
        ASSERT_TRUE(back) << flags << "\n" << written;
        EXPECT_EQ(Names(*back), Names(tree)) << flags << "\n" << written;
    }
}

}  // namespace

// A namespace name is known as parsed and without regard to letter case, so
// these all name the namespace of "xmlns" (or of "xml"): what XML forbids for
// one spelling it forbids for all, in text and in binary alike.
TEST(PrefixChoice, ReservedNamespacesAreKnownInEverySpelling)
{
    const std::string xmlnsSpellings[] = {
        " http://www.w3.org/2000/xmlns/",   "http://www.w3.org/2000/xmlns/ ",     "\thttp://www.w3.org/2000/xmlns/",
        "url:http://www.w3.org/2000/xmlns/", "http://www.w3.org/2000/./xmlns/",    "HTTP://WWW.W3.ORG/2000/XMLNS/",
        "http://www.w3.org:0/2000/xmlns/",   "http://www.w3.org/2000/x/../xmlns/", "http://www.w3.org/2000/xmlns/#",
    };
    for (const std::string& name : xmlnsSpellings) {
        SCOPED_TRACE(name);
        const std::string text = InText(name);
        EXPECT_FALSE(Parse("<r xmlns:p='" + text + "' p:x='1'/>"));
        EXPECT_FALSE(Parse("<r><s xmlns:p='" + text + "' p:x='1'/></r>"));
        EXPECT_FALSE(Parse("<p:r xmlns:p='" + text + "'/>"));
        EXPECT_FALSE(Parse("<r xmlns='" + text + "'/>"));
        const std::string declaration = "\x04" + A("xmlns") + A("p") + S(name);
        EXPECT_FALSE(Parse(Binary({declaration, "\x01", A("p"), A("e"), "\x02"})));
        EXPECT_FALSE(Parse(Binary({"\x01", kEmpty, A("r"), declaration, "\x01", kEmpty, A("s"), "\x03", A("p"),
                                   A("x"), S("1"), "\x02\x02"})));
        EXPECT_FALSE(Parse(Binary({"\x04", kEmpty, A("xmlns"), S(name), "\x01", kEmpty, A("e"), "\x02"})));
    }

    const std::string xmlSpellings[] = {
        "http://www.w3.org/XML/1998/namespace", " http://www.w3.org/XML/1998/namespace\t",
        "url:http://www.w3.org/XML/./1998/namespace", "HTTP://WWW.W3.ORG/XML/1998/NAMESPACE",
    };
    for (const std::string& name : xmlSpellings) {
        SCOPED_TRACE(name);
        const std::string text = InText(name);
        // "xml" bound to its own namespace, however spelled, another prefix
        // for it, or that namespace as the default: the names are in it,
        // written with "xml", in both readers alike.
        const struct {
            std::string source;
            bool elementInIt;
        } accepted[] = {
            {"<r xmlns:xml='" + text + "' xml:lang='en'/>", false},
            {"<p:r xmlns:p='" + text + "' p:lang='en'/>", true},
            {"<r xmlns='" + text + "' lang='en'/>", true},
            {Binary({"\x04", A("xmlns"), A("xml"), S(name), "\x01", A("xml"), A("e"), "\x03", A("xml"), A("lang"),
                     S("en"), "\x02"}),
             true},
            {Binary({"\x04", kEmpty, A("xmlns"), S(name), "\x01", kEmpty, A("e"), "\x03", kEmpty, A("lang"),
                     S("en"), "\x02"}),
             true},
        };
        for (const auto& c : accepted) {
            auto tree = Parse(c.source);
            ASSERT_TRUE(tree) << c.source;
            EXPECT_EQ(QV_XMLIsXMLNameSpace(tree->getNameSpace()), c.elementInIt);
            std::vector<QV_XMLQName> names;
            tree->xboGetAttributeNames(names);
            ASSERT_EQ(names.size(), 1u);
            EXPECT_TRUE(QV_XMLIsXMLNameSpace(names[0].getNameSpace()));
            ExpectWrittenFormsReadBack(*tree);
        }
    }

    // "URL:" is no marker to skip (only "url:" is): the name is a file URI
    // of its own, and "xml" may not be bound to it.
    auto own = Parse("<r xmlns:p='URL:http://www.w3.org/2000/xmlns/' p:x='1'/>");
    ASSERT_TRUE(own);
    EXPECT_EQ(Names(*own), "<{}r {file:///URL:http://www.w3.org/2000/xmlns/}x=1></>");
    ExpectWrittenFormsReadBack(*own);
    EXPECT_FALSE(Parse("<r xmlns:xml='URL:http://www.w3.org/XML/1998/namespace'/>"));
    EXPECT_FALSE(Parse(Binary({"\x04", A("xmlns"), A("xml"), S("urn:pc-xml"), "\x01", kEmpty, A("e"), "\x02"})));
}

// The namespace manager keeps the spelling it met first; which one that was
// must not decide whether the namespace is that of "xmlns".
TEST(PrefixChoice, AReservedNamespaceMetFirstInAnotherSpellingIsStillReserved)
{
    EXPECT_FALSE(Parse("<r xmlns='HTTP://WWW.W3.ORG/2000/XMLNS/'/>"));
    EXPECT_FALSE(Parse("<r xmlns='http://www.w3.org/2000/xmlns/'/>"));
    EXPECT_FALSE(Parse("<r xmlns:p='http://www.w3.org/2000/XMLNS/' p:x='1'/>"));
    EXPECT_FALSE(Parse(Binary({"\x04", kEmpty, A("xmlns"), S("http://WWW.w3.org/2000/xmlns/"), "\x01", kEmpty,
                               A("e"), "\x02"})));
}

TEST(PrefixChoice, WritersRefuseAnAttributeWithoutNamespaceInsideOne)
{
    const QV_XMLNameSpace* ns = NameSpace("pcw", "http://example.com/pc-w");
    auto root = Element(Name("e", ns));
    SetAttr(*root, Name("k"), "v");
    for (int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        EXPECT_THROW(XMLWriteToString(*root, flags), QVS::Exception);
    }
}

TEST(PrefixChoice, NamespaceNamesThatWriteAlikeAreOneNamespace)
{
    // A port of 0, or one that is no number, is not written.
    auto a = Parse("<a xmlns='http://example.com:0/pc-port'/>");
    auto b = Parse("<a xmlns='http://example.com:x/pc-port'/>");
    auto c = Parse("<a xmlns='http://example.com/pc-port'/>");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getNameSpace(), c->getNameSpace());
    EXPECT_EQ(b->getNameSpace(), c->getNameSpace());
    EXPECT_NE(Parse("<a xmlns='http://example.com:8/pc-port'/>")->getNameSpace(), c->getNameSpace());
    // Nor is a port without a host: "http://:3x/p" is written "http:///p".
    auto d = Parse("<a xmlns='http://:3x/pc-port-no-host'/>");
    auto e = Parse("<a xmlns='http:///pc-port-no-host'/>");
    ASSERT_TRUE(d && e);
    EXPECT_EQ(d->getNameSpace(), e->getNameSpace());
}
