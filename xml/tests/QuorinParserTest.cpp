/*
 * Tests the binary reader on record bytes built by hand with UStr, Atom, Start, kEnd and Nested
 * and appended to kPlainHeader. A stream class hands the same bytes out in small pieces, so each
 * record must read the same across buffer ends. The tests check that malformed record orders give
 * null and trace set messages, that truncated records throw, and that nesting is capped at
 * QV_XMLMaxDepth. They also check that GetXMLString turns each typed value into text or skips it,
 * and that damaged documents end only in a result, null or an exception.
 */
#include <gtest/gtest.h>

#include "xml/tests/XMLTestSupport.h"
#include "psio/QVPS_BufferedInputStream.h"
#include "psio/QVPS_StringInputStream.h"
#include "psutil/QVPSException.h"
#include "xml/inc/QV_QuorinParser.h"
#include "xml/inc/QV_XMLDocNameSpaceMgr.h"
#include "xml/inc/XMLPD_Date.h"

using namespace xmltest;

namespace {

// For "ab" this gives 33 03 02 'a' 'b': the tag, the size plus one, the size, then the bytes; each
// size is a single byte, so it suits short strings.
std::string UStr(const std::string& s)
{
    return Bytes({0x33, static_cast<int>(s.size() + 1), static_cast<int>(s.size())}) + s;
}

// For "r" this gives 32 01 'r'; every call defines a new atom, numbered in order of first use.
std::string Atom(const std::string& s)
{
    return Bytes({0x32, static_cast<int>(s.size())}) + s;
}

// Start record of an unprefixed name, written in full.
std::string Start(const std::string& local)
{
    // For "r": 01 12 32 01 'r'.
    return Bytes({0x01, 0x12}) + Atom(local);
}

// Closes the innermost open element.
const std::string kEnd = Bytes({0x02});

// Hands out the bytes in pieces of a given size, so the parser meets window
// ends everywhere.
class PiecesInputStream : public QVPS_BufferedInputStream {
public:
    // The base buffer is sized to one piece, so each fill replaces the whole window.
    PiecesInputStream(std::string text, uint32_t piece)
        : QVPS_BufferedInputStream(piece), text(std::move(text)), piece(piece)
    {
    }
    // Copies up to one piece from the current offset and reports false once all bytes are handed
    // out; with 10 bytes and pieces of 4, the fills are 4, 4 and 2.
    bool FillBuffer() override
    {
        if (at >= text.size())
            return false;
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(piece, text.size() - at));
        std::copy(text.begin() + at, text.begin() + at + n, buffer.data);
        buffer.used = n;
        at += n;
        return true;
    }
    // Reports the full length as known, regardless of how much has been read.
    uint32_t Size(bool& known) override
    {
        known = true;
        return static_cast<uint32_t>(text.size());
    }
    // The clone starts again from the first byte rather than from the current offset.
    QVPS_InputStream* Clone() override { return new PiecesInputStream(text, piece); }

private:
    std::string text;
    uint32_t piece;
    // Offset of the next byte to hand out.
    size_t at = 0;
};

// Depth 3 gives Start("e"), two starts that refer back to that atom, then three ends; depth 0
// gives an empty body.
std::string Nested(unsigned depth)
{
    std::string body;
    for (unsigned i = 0; i < depth; ++i)
        body += i == 0 ? Start("e") : Bytes({0x01, 0x12, 0x07});   // "e" is atom 0
    for (unsigned i = 0; i < depth; ++i)
        body += kEnd;
    return body;
}

}  // namespace

TEST(QuorinParser, ReadsElementsTextAndADefaultDeclaration)
{
    const QV_XMLNameSpace* ns = NameSpace("qp", "http://example.com/qp");
    // A default declaration, then root "r" with text "early", child "c" and text "late"; being a
    // default, it puts both elements in the namespace.
    std::string body = Bytes({0x04, 0x12}) + Atom("xmlns") + UStr("http://example.com/qp") + Start("r") +
                       Bytes({0x05}) + UStr("early") + Start("c") + kEnd + Bytes({0x05}) + UStr("late") + kEnd;
    auto root = Parse(kPlainHeader + body);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getNameSpace(), ns);
    EXPECT_EQ(Local(*root), "r");
    EXPECT_EQ(Text(*root), "late");   // a text record replaces earlier text
    ASSERT_EQ(root->xboGetChildCount(), 1u);
    EXPECT_EQ(root->xboGetChild(0)->getNameSpace(), ns);
}

// Names (defined and referenced atoms, with and without prefix), values and
// texts read the same wherever the windows of the stream end.
TEST(QuorinParser, WindowEndsAnywhereReadTheSame)
{
    const std::string ref = Bytes({0x27});   // a one-byte atom reference follows
    // Atoms are numbered by first definition: xmlns 0, p 1, r 2 (after the bare empty prefix), a
    // 3, b 4, which the references below rely on.
    std::string body = Bytes({0x04}) + Atom("xmlns") + Atom("p") + UStr("urn:p") + Start("r") + Bytes({0x03, 0x12}) +
                       Atom("a") + UStr("1") + Bytes({0x03}) + ref + Bytes({1}) + Atom("b") + UStr("two");
    // Attribute values grow by three characters per child, so records fall across window ends at
    // shifting offsets.
    for (int i = 0; i < 6; ++i) {
        body += Bytes({0x01, 0x12}) + ref + Bytes({2});                                       // <r>
        body += Bytes({0x03, 0x12}) + ref + Bytes({3}) + UStr(std::string(i * 3, 'x'));      // a=
        body += Bytes({0x03}) + ref + Bytes({1}) + ref + Bytes({4}) + UStr("value " + std::to_string(i));
        body += Bytes({0x05}) + UStr("text") + kEnd;
    }
    body += kEnd;
    // Each parse gets a fresh prefix table, and a failed parse becomes the string "null" so
    // results compare as text.
    auto parse = [&](QVPS_InputStream& stream) {
        QV_XMLDocNameSpaceMgr prefixes;
        std::unique_ptr<QV_XMLBasedObject> root(QV_QuorinParser::ParseQuorin(stream, prefixes));
        return root ? XMLWriteToString(*root, 0) : std::string("null");
    };
    QVPS_StringInputStream whole(body.data(), static_cast<uint32_t>(body.size()), false);
    const std::string expected = parse(whole);
    ASSERT_NE(expected, "null");
    // Proves the baseline resolved the referenced atoms down to the last child, rather than
    // stopping early.
    EXPECT_NE(expected.find("p:b=\"value 5\""), std::string::npos) << expected;
    // Piece size 1 makes every byte its own window; sizes up to 9 move each boundary through the
    // multi-byte records.
    for (uint32_t piece = 1; piece <= 9; ++piece) {
        PiecesInputStream chunked(body, piece);
        EXPECT_EQ(parse(chunked), expected) << "pieces of " << piece;
    }
}

TEST(QuorinParser, MalformedRecordsGiveNull)
{
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty body", ""},
        {"stray attribute after end", Start("r") + kEnd + Bytes({0x03, 0x12}) + Atom("a") + UStr("b")},
        {"end without element", kEnd},
        {"text before the root", Bytes({0x05}) + UStr("t") + Start("r") + kEnd},
        {"text after the root", Start("r") + kEnd + Bytes({0x05}) + UStr("t")},
        {"second top-level element", Start("r") + kEnd + Start("s") + kEnd},
        {"root left open", Start("r") + Start("c") + kEnd},
        {"unknown record tag", Start("r") + Bytes({0x09}) + kEnd},
        {"element name that is not a name", Start("x><y") + kEnd},
        {"element prefix that is not a name", Bytes({0x01}) + Atom("a b") + Atom("r") + kEnd},
        {"bad prefix in a declaration",
         Bytes({0x04}) + Atom("xmlns") + Atom("p\"q") + UStr("http://example.com/x") + Start("r") + kEnd},
        {"local name with a colon", Start("a:b") + kEnd},
        {"prefix xml bound elsewhere",
         Bytes({0x04}) + Atom("xmlns") + Atom("xml") + UStr("http://example.com/x") + Start("r") + kEnd},
        {"attribute name that is not a name", Start("r") + Bytes({0x03, 0x12}) + Atom("a=") + UStr("b") + kEnd},
    };
    QVS::initialize();
    systemTracer().flags = QVS::TRACE_STRUCTURE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so tracedFrom sees only this case's messages.
        systemTracer().clear();
        EXPECT_FALSE(Parse(kPlainHeader + c.body));
        // The empty body reads no record, so only the null-object message is expected for it.
        if (!c.body.empty()) {
            EXPECT_EQ("QV_XMLBasedObjectParser:595", tracedFrom("QV_QuorinParser::ParseQuorin: Incorrect xmlTag"));
        }
        EXPECT_EQ("QV_XMLBasedObjectParser:667",
                  tracedFrom("XMLParseFromInputStream (BIN) Null Object Expected: XMLBasedObject"));
    }
    systemTracer().flags = 0;
}

TEST(QuorinParser, TruncatedRecordsThrow)
{
    // In order: a lone tag byte; an atom that declares five bytes but carries one; a string whose
    // declared sizes exceed the bytes present.
    for (const std::string& body : {Bytes({0x01}), Bytes({0x01, 0x12, 0x32, 0x05, 0x72}),
                                    Start("r") + Bytes({0x05, 0x33, 0x10, 0x08, 0x61})}) {
        EXPECT_ANY_THROW(Parse(kPlainHeader + body));
    }
}

TEST(QuorinParser, NestingIsCappedAtTheLimit)
{
    // Exactly the limit still parses; one more level yields null.
    auto deepest = Parse(kPlainHeader + Nested(QV_XMLMaxDepth));
    ASSERT_TRUE(deepest);
    EXPECT_FALSE(Parse(kPlainHeader + Nested(QV_XMLMaxDepth + 1)));
}

TEST(QuorinParser, GetXMLStringConvertsEveryTextType)
{
    double tenth = 0.1;
    // The eight bytes of 0.1 as they lie in memory.
    std::string tenthBytes(reinterpret_cast<const char*>(&tenth), 8);
    struct Case {
        std::string value;
        std::u16string text;
    } cases[] = {
        {Bytes({0x62, 0xFF, 0xFF, 0xFF, 0xFF}), u"4294967295"},
        {Bytes({0x20, 0x02, 0x23, 0x01, 0x64, 0x00, 0x00, 0x20, 0x40}), u"1 2.5"},
        {Bytes({0x00}), u""},
        {Bytes({0x21, 0x01}), u"true"},
        {Bytes({0x21, 0x00}), u"false"},
        {Bytes({0x23, 0xFF}), u"-1"},
        {Bytes({0x84}) + tenthBytes, u"0.1"},
        {Bytes({0x30, 0x02, 0x61, 0x62}), u"ab"},
        {Bytes({0x31, 0x03, 0x01, 0x02, 0x03}), u"3 AQID"},
        {UStr("b"), u"b"},
        {Bytes({0x32, 0x02, 0xC3, 0xA9}), u"\u00e9"},
        {Bytes({0x65, 0xD0, 0x80, 0x25, 0x00}), U(XMLPD_Date::FormatText(0x2580D0))},
    };
    QVS::initialize();
    for (const Case& c : cases) {
        QVPS_StringInputStream stream(c.value.data(), static_cast<uint32_t>(c.value.size()), false);
        QV_XMLDocNameSpaceMgr table;
        QV_QuorinParser parser(stream, table);
        // Pre-filled so each case proves the output is replaced, including by empty text.
        std::u16string out = u"old";
        EXPECT_TRUE(parser.GetXMLString(out));
        EXPECT_EQ(out, c.text);
        // No bytes remain, so each conversion consumed exactly its value.
        EXPECT_EQ(parser.Available(), 0u);
    }
}

TEST(QuorinParser, GetXMLStringSkipsATypeWithoutText)
{
    // A value of a type without a text form, followed by an ordinary string.
    std::string data = Bytes({0x34, 0x02, 0xAA, 0xBB}) + UStr("next");
    QVPS_StringInputStream stream(data.data(), static_cast<uint32_t>(data.size()), false);
    QV_XMLDocNameSpaceMgr table;
    QV_QuorinParser parser(stream, table);
    std::u16string out = u"kept";
    systemTracer().clear();
    systemTracer().flags = QVS::TRACE_CHECK;
    EXPECT_FALSE(parser.GetXMLString(out));
    systemTracer().flags = 0;
    EXPECT_EQ("QV_XMLBasedObjectParser:515", tracedFrom("QV_QuorinParser::GetXMLString unimplemented conversion"));
    // On failure the output keeps its old contents.
    EXPECT_EQ(out, u"kept");
    // The unconvertible value was still consumed, so the next call reads the following string.
    EXPECT_TRUE(parser.GetXMLString(out));
    EXPECT_EQ(out, u"next");
}

TEST(QuorinParser, DamagedStreamsFailCleanly)
{
    // Every single-byte change and every truncation of a small document
    // either parses, gives null, or throws; nothing else (the sanitizer
    // build checks reads and leaks).
    const QV_XMLNameSpace* ns = NameSpace("dm", "http://example.com/dm");
    // The tree mixes a namespaced root and attribute, an unprefixed child with non-ASCII text and
    // a namespaced grandchild, so declarations and both kinds of name are damaged.
    auto root = Element(Name("r", ns));
    SetAttr(*root, Name("a", ns), "value");
    auto* child = AddChild(*root, Name("c"));
    child->getText().SetValue(u"text \u00e9");
    AddChild(*child, Name("d", ns));
    // Flags 1 and 3 give the plain and the deflated forms.
    for (int flags : {1, 3}) {
        const std::string good = XMLWriteToString(*root, flags);
        // Reset for each form, so both get the same sequence of replacement bytes.
        uint32_t seed = 12345;
        // Exceptions are swallowed and results ignored; a case fails only by crashing or by what
        // the sanitizer build reports.
        auto attempt = [](const std::string& bytes) {
            try {
                Parse(bytes);
            } catch (...) {
            }
        };
        // Every proper prefix of the document, from empty to one byte short.
        for (size_t cut = 0; cut < good.size(); ++cut)
            attempt(good.substr(0, cut));
        // Bytes before offset 12 are never changed; each later offset is tried with eight
        // replacements.
        for (size_t at = 12; at < good.size(); ++at) {
            for (int k = 0; k < 8; ++k) {
                seed = seed * 1103515245u + 12345u;
                std::string bad = good;
                // Bits 16 to 23 of the generator's state become the replacement byte.
                bad[at] = static_cast<char>(seed >> 16);
                attempt(bad);
            }
        }
    }
}
