/*
 * Tests QV_XMLWriter's output: the declaration line, CRLF line ends, tab indentation, self-closing
 * tags, where namespace declarations go, escaping in text, attributes and CDATA, base64 binary
 * values, refusal of bad names, and valid UTF-8 for names beyond the basic plane. Whole documents
 * go through XMLWriteToString. Single writer calls go through Written, which puts one writer over
 * a string stream. FailingStream and FailureCode check that a stream's write or flush failure
 * reaches the caller with its code, through every write path and through close.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "xml/tests/XMLTestSupport.h"
#include "psio/QVPS_StringOutputStream.h"
#include "psio/QVPS_UTF8OutputWriter.h"
#include "psutil/QVPSException.h"
#include "xml/inc/QV_XMLWriter.h"

using namespace xmltest;

namespace {

// Every expected document starts with this line, and it ends in CRLF like every line the writer
// emits.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Bytes that one writer call produces (no declaration line).
std::string Written(const std::function<void(QV_XMLWriter&)>& call)
{
    // The stream sizes are only buffer parameters here and do not limit the length of the output.
    QVPS_StringOutputStream stream(64, 64);
    {
        // close() runs inside the inner scope, so all buffered bytes reach the stream before Str()
        // reads it, and the writer is gone by then.
        QV_XMLWriter writer(new QVPS_UTF8OutputWriter(&stream, false), true, 0, false);
        call(writer);
        writer.close();
    }
    // Calls go straight to the writer rather than through XMLWriteToString, so no declaration line
    // is produced.
    return stream.Str();
}

}  // namespace

TEST(XMLWriter, DeclarationLineAndEmptyChildInRootNamespace)
{
    const QV_XMLNameSpace* ns = NameSpace("wt", "http://example.com/wt");
    // The root's namespace becomes a default xmlns, and the child in the same namespace needs no
    // declaration.
    auto root = Element(Name("r", ns));
    AddChild(*root, Name("c", ns));
    EXPECT_EQ(XMLWriteToString(*root, 0),
              kDecl + "<r xmlns=\"http://example.com/wt\">\r\n\t<c/>\r\n</r>\r\n");
}

TEST(XMLWriter, RootWithoutNamespaceHasNoDeclarationAndFlag2IsText)
{
    auto root = Element(Name("plain"));
    // A root with no namespace and one attribute is written as a single self-closing tag.
    SetAttr(*root, Name("a"), "1");
    std::string expected = kDecl + "<plain a=\"1\"/>\r\n";
    EXPECT_EQ(XMLWriteToString(*root, 0), expected);
    // Passing 2 as the flags yields the same bytes as 0.
    EXPECT_EQ(XMLWriteToString(*root, 2), expected);
}

TEST(XMLWriter, EmptyElementVersusStartAndEndTags)
{
    auto root = Element(Name("a"));
    auto* withText = AddChild(*root, Name("t"));
    withText->getText().SetValue(u"x");
    auto* withChild = AddChild(*root, Name("p"));
    AddChild(*withChild, Name("e"));
    // Text is written after the children, without indentation and without a
    // line break of its own (attribute escaping).
    auto* both = AddChild(*root, Name("b"));
    AddChild(*both, Name("e"));
    both->getText().SetValue(u"y\nz");
    // After a text, the end tag's indentation follows on the same line, as in "x\t</t>".
    EXPECT_EQ(XMLWriteToString(*root, 0),
              kDecl +
                  "<a>\r\n"
                  "\t<t>\r\n"
                  "x\t</t>\r\n"
                  "\t<p>\r\n"
                  "\t\t<e/>\r\n"
                  "\t</p>\r\n"
                  "\t<b>\r\n"
                  "\t\t<e/>\r\n"
                  "y&#xA;z\t</b>\r\n"
                  "</a>\r\n");
}

TEST(XMLWriter, NamespaceChangesDeclareOnlyWhereTheyHappen)
{
    const QV_XMLNameSpace* outer = NameSpace("wo", "http://example.com/outer");
    const QV_XMLNameSpace* inner = NameSpace("wi", "http://example.com/inner");
    auto root = Element(Name("r", outer));
    AddChild(*root, Name("same", outer));
    auto* other = AddChild(*root, Name("other", inner));
    AddChild(*other, Name("deep", inner));
    AddChild(*root, Name("none"));
    std::string text = XMLWriteToString(*root, 0);
    // The inner namespace is declared with its prefix on the root, yet "other" still redeclares
    // the default. The child with no namespace resets the default with xmlns="".
    EXPECT_EQ(text, kDecl +
                        "<r xmlns=\"http://example.com/outer\" xmlns:wi=\"http://example.com/inner\">\r\n"
                        "\t<same/>\r\n"
                        "\t<other xmlns=\"http://example.com/inner\">\r\n"
                        "\t\t<deep/>\r\n"
                        "\t</other>\r\n"
                        "\t<none xmlns=\"\"/>\r\n"
                        "</r>\r\n");
}

TEST(XMLWriter, PrefixedAttributesAreDeclaredAtARootWithoutNamespace)
{
    const QV_XMLNameSpace* xsi = NameSpace("xsi", "http://www.w3.org/2001/XMLSchema-instance");
    auto root = Element(Name("doc"));
    SetAttr(*root, Name("noNamespaceSchemaLocation", xsi), "doc.xsd");
    // The xsi prefix is declared on the root even though the root itself has no namespace, because
    // one of its attributes uses that prefix.
    EXPECT_EQ(XMLWriteToString(*root, 0),
              kDecl + "<doc xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:noNamespaceSchemaLocation=\"doc.xsd\"/>\r\n");
}

// One UTF-16 input and the bytes expected from three writer calls. An empty cdata means the input
// cannot stand in a CDATA section, so the text form is expected instead.
struct EscapeCase {
    std::u16string in;
    std::string text;
    std::string attribute;
    std::string cdata;
};

TEST(XMLWriter, EscapingTable)
{
    // Characters XML does not allow become a bracketed hex form. A tab stays raw in text but is
    // escaped in attributes; LF becomes CRLF in text; CR stays raw in text. In "x]>]>y" the first
    // ">" keeps the run of "]" at one, the next "]" makes it two, so only the second ">" is
    // escaped.
    const EscapeCase cases[] = {
        {std::u16string(1, u'\0'), "[0x0]\r\n", "[0x0]", ""},
        {u"\x1f\x0b\x0c\x01", "[0x1f][0xb][0xc][0x1]\r\n", "[0x1f][0xb][0xc][0x1]", ""},
        {u"\xfffe\xffff", "[0xfffe][0xffff]\r\n", "[0xfffe][0xffff]", ""},
        {u"a\tb", "a\tb\r\n", "a&#x9;b", "a\tb"},
        {u"a\nb", "a\r\nb\r\n", "a&#xA;b", "a\nb"},
        {u"a\rb", "a\rb\r\n", "a&#xD;b", "a\rb"},
        {u"\"&<>", "&quot;&amp;&lt;&gt;\r\n", "&quot;&amp;&lt;&gt;", "\"&<>"},
        {u"]]>", "]]&gt;\r\n", "]]&gt;", "]]&gt;"},
        // In a section a ">" keeps the run of "]" before it; other units end it.
        {u"]]]>]>", "]]]&gt;]&gt;\r\n", "]]]&gt;]&gt;", "]]]&gt;]&gt;"},
        {u"a]]>>b", "a]]&gt;&gt;b\r\n", "a]]&gt;&gt;b", "a]]&gt;&gt;b"},
        {u"x]>]>y", "x]&gt;]&gt;y\r\n", "x]&gt;]&gt;y", "x]>]&gt;y"},
        {u"]]a>", "]]a&gt;\r\n", "]]a&gt;", "]]a>"},
        {u"\u00e9\u20ac\U0001F600", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const EscapeCase& c : cases) {
        // Each failure is labelled with the expected attribute form of its case.
        SCOPED_TRACE(std::string(c.attribute));
        const XMLCh* p = c.in.data();
        unsigned n = static_cast<unsigned>(c.in.size());
        // Each call gets a fresh writer through Written, so no state carries from one case to the
        // next.
        EXPECT_EQ(Written([&](QV_XMLWriter& w) { w.writeText(p, n); }), c.text);
        EXPECT_EQ(Written([&](QV_XMLWriter& w) { w.writeAttributeValue(p, n); }), c.attribute);
        // A text that XML cannot hold in a CDATA section is written escaped.
        EXPECT_EQ(Written([&](QV_XMLWriter& w) { w.writeCDATA(p, n); }),
                  c.cdata.empty() ? c.text : "<![CDATA[" + c.cdata + "]]>\r\n");
    }
    // In the char overload each byte is one character code: 0xE9 gives its two-byte UTF-8 form,
    // while 0x01 still gets the bracketed form.
    EXPECT_EQ(Written([](QV_XMLWriter& w) { w.writeAttributeValue("a<\x01\xE9", 4); }), "a&lt;[0x1]\xC3\xA9");
}

// Escaping is the same wherever in a long text the unit stands: before,
// inside or after runs of plain ASCII and of other characters.
TEST(XMLWriter, EscapingDoesNotDependOnThePosition)
{
    // The units cover entity escapes, a control character, a noncharacter, a two-byte UTF-8
    // character and a surrogate pair.
    const std::u16string units[] = {u"<", u"&", u"\"", u"\n", u"\t", std::u16string(1, char16_t(0x1F)),
                                    std::u16string(1, char16_t(0xFFFE)), u"\u00e9", u"\U0001F600"};
    const std::u16string fillers[] = {u"abcdefghijklmnopqrstuvwxyz", u"\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00f4\u00fb\u00ee\u00ef\u00e7"};
    auto attribute = [](const std::u16string& t) {
        return Written([&](QV_XMLWriter& w) { w.writeAttributeValue(t.data(), static_cast<unsigned>(t.size())); });
    };
    for (const std::u16string& unit : units) {
        const std::string escaped = attribute(unit);
        for (const std::u16string& filler : fillers) {
            // The loop includes at == size, so the unit also stands at the very start and the very
            // end. The 26 letters give 27 positions.
            for (size_t at = 0; at <= filler.size(); ++at) {
                const std::u16string before = filler.substr(0, at), after = filler.substr(at);
                // Attribute form adds no trailing CRLF, so the separately written pieces can be
                // joined and compared.
                EXPECT_EQ(attribute(before + unit + after), attribute(before) + escaped + attribute(after))
                    << "at " << at;
            }
        }
    }
}

TEST(XMLWriter, BinaryValueIsLengthSpaceBase64)
{
    const unsigned char bytes[] = {'M', 'a', 'n', 0xFF};
    // Four bytes are written as the count 4, a space, then standard base64 with padding.
    EXPECT_EQ(Written([&](QV_XMLWriter& w) { w.writeBinaryValue(bytes, 4); }), "4 TWFu/w==");
}

TEST(XMLWriter, NamesThatAreNotXMLNamesAreRefused)
{
    // Names holding markup characters, a quote and equals sign, or a colon with no namespace
    // behind it each throw QVS::Exception.
    auto root = Element(Name("x><y"));
    EXPECT_THROW(XMLWriteToString(*root, 0), QVS::Exception);
    auto ok = Element(Name("r"));
    SetAttr(*ok, Name("a=\"b"), "v");
    EXPECT_THROW(XMLWriteToString(*ok, 0), QVS::Exception);
    auto colon = Element(Name("b:c"));
    EXPECT_THROW(XMLWriteToString(*colon, 0), QVS::Exception);
}

TEST(XMLWriter, NamesBeyondTheBasicPlaneAreValidUTF8)
{
    // Names interned from UTF-16 hold a surrogate pair as two three-byte
    // sequences; the text output must carry one four-byte sequence.
    auto tree = Parse("<r\xF0\x90\x80\x80 xmlns:p\xF0\x90\x80\x80='http://example.com/nb'>"
                      "<p\xF0\x90\x80\x80:c p\xF0\x90\x80\x80:a\xF0\x90\x80\x80='1'/></r\xF0\x90\x80\x80>");
    ASSERT_TRUE(tree);
    std::string text = XMLWriteToString(*tree, 0);
    EXPECT_NE(text.find("<r\xF0\x90\x80\x80 xmlns:p\xF0\x90\x80\x80=\"http://example.com/nb\">"), std::string::npos) << text;
    EXPECT_NE(text.find("</r\xF0\x90\x80\x80>"), std::string::npos) << text;
    EXPECT_NE(text.find(" a\xF0\x90\x80\x80=\"1\""), std::string::npos) << text;
    // Any 0xED byte would be the lead byte of a surrogate written as a three-byte sequence.
    EXPECT_EQ(text.find('\xED'), std::string::npos) << text;
    auto back = Parse(text);
    ASSERT_TRUE(back);
    // Parsing the output again must give a tree equal to the first one.
    EXPECT_TRUE(back->xboIsEqual(*tree));
}

TEST(XMLWriter, APrefixIsDeclaredOncePerTag)
{
    // The document binds one prefix to two namespaces in different places.
    auto tree = Parse("<a><x:b xmlns:x='http://example.com/dup1'/><x:c xmlns:x='http://example.com/dup2'/></a>");
    ASSERT_TRUE(tree);
    std::string text = XMLWriteToString(*tree, 0);
    auto back = Parse(text);
    ASSERT_TRUE(back) << text;
    // Each child keeps its own namespace after the round trip, so the writer did not reuse one
    // declaration for both.
    EXPECT_EQ(back->xboGetChild(0)->getNameSpace(), tree->xboGetChild(0)->getNameSpace());
    EXPECT_EQ(back->xboGetChild(1)->getNameSpace(), tree->xboGetChild(1)->getNameSpace());
}

namespace {

// Takes `room` bytes, then fails every write; fails Flush when asked to.
// Counts its destruction, to show an owner let go of it.
class FailingStream : public QVPS_OutputStream {
public:
    FailingStream(uint32_t room, bool flushFails, int* destroyed = nullptr)
        : room(room), flushFails(flushFails), destroyed(destroyed)
    {
    }
    ~FailingStream() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    // Single bytes go through Write, so they count against the same room.
    void PutByte(uint8_t byte) override { Write(&byte, 1); }
    uint32_t Write(const void*, uint32_t n) override
    {
        // room minus min(room, taken) gives the space left without unsigned wraparound. With room
        // 4, the first four bytes pass and the next write throws code 9.
        if (n > room - std::min(room, taken))
            throw QVPSException(9, u"FailingStream", u"disk full");
        taken += n;
        return n;
    }
    void Flush() override
    {
        if (flushFails)
            throw QVPSException(10, u"FailingStream", u"cannot sync");
    }
    uint32_t room;
    uint32_t taken = 0;
    bool flushFails;
    int* destroyed;
};

// Returns 0 when no QVPSException escapes; exceptions of other types pass on to the caller.
int32_t FailureCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QVPSException& e) {
        return e.getCode();
    }
    return 0;
}

}  // namespace

// A small document fits in the writers' buffers: the failure must still
// reach the caller, on every road, whether the stream fails a write or only
// its flush.
TEST(XMLWriter, EveryRoadReportsAFailingStream)
{
    auto root = Element(Name("r"));
    SetAttr(*root, Name("a"), "value");
    // The document is tried as text, as binary and as compressed binary.
    for (int flags : {0, int(QV_XMLWriteBinary), QV_XMLWriteBinary | QV_XMLWriteCompressed}) {
        SCOPED_TRACE(flags);
        // Four bytes cannot hold the document, so a write fails with code 9.
        FailingStream full(4, false);
        EXPECT_EQ(9, FailureCode([&] { XMLWriteToOutputStream(full, *root, flags); }));
        // 1 MiB of room lets every write succeed, so only the flush can fail, with code 10.
        FailingStream unsynced(1 << 20, true);
        EXPECT_EQ(10, FailureCode([&] { XMLWriteToOutputStream(unsynced, *root, flags); }));
    }
}

TEST(XMLWriter, CloseLetsGoOfTheWriterWhenTheStreamFails)
{
    int destroyed = 0;
    QV_XMLWriter writer(new QVPS_UTF8OutputWriter(new FailingStream(0, false, &destroyed), true), true, 0, false);
    // This write stays in a buffer, so nothing fails until close() pushes it to the stream, which
    // has no room.
    writer.writeAttributeValue("abc", 3);
    EXPECT_EQ(9, FailureCode([&] { writer.close(); }));
    // The stream was destroyed even though close() threw, so the chain of owners released it on
    // the failure path.
    EXPECT_EQ(1, destroyed);
}
