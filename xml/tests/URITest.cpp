/*
 * Checks QV_URI parsing into scheme, host, port, path and fragment, its written text form, its
 * case-folded equality and its hashing. It also checks XMLPD_URI setness, its escaped text form
 * and its binary round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/inc/QV_URI.h"
#include "xml/inc/XMLPD_URI.h"
#include "xml/tests/ValueTestSupport.h"

namespace {

// Narrows UTF-16 to std::string unit by unit, which is faithful only for ASCII; every case here is
// ASCII.
std::string N(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

}  // namespace

// Text without a scheme this parser takes becomes a file URI with an absolute path, as urn shows,
// while cid keeps its path as written. A missing port is -1, and port 0 is dropped from the
// written form. Dot segments are resolved and cannot climb above the root. Surrounding whitespace
// and a leading url: are stripped. The port is read up to the first non-digit, so 21x gives 21.
TEST(URITest, ParsesFieldsAndWritesTextForm)
{
    struct Case {
        const char16_t* text;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* fragment;
        const char* written;
    } cases[] = {
        {u"Vexar.xsd", "file", "", -1, "/Vexar.xsd", "", "file:///Vexar.xsd"},
        {u"http://example.com:8080/a/b#top", "http", "example.com", 8080, "/a/b", "top",
         "http://example.com:8080/a/b#top"},
        {u"http://example.com/a/b#top", "http", "example.com", -1, "/a/b", "top", "http://example.com/a/b#top"},
        {u"http://example.com:0/a", "http", "example.com", 0, "/a", "", "http://example.com/a"},
        {u"urn:isbn:123", "file", "", -1, "/urn:isbn:123", "", "file:///urn:isbn:123"},
        {u"cid:part1@host", "cid", "", -1, "part1@host", "", "cid:part1@host"},
        {u" \t url:HTTP://h/x \r\n", "HTTP", "h", -1, "/x", "", "HTTP://h/x"},
        {u"  http://h", "http", "h", -1, "/", "", "http://h/"},
        {u"file:/a/./b/../c", "file", "", -1, "/a/c", "", "file:///a/c"},
        {u"/../c", "file", "", -1, "/c", "", "file:///c"},
        {u"/a/b/../../c/./././d", "file", "", -1, "/c/d", "", "file:///c/d"},
        {u"#frag", "file", "", -1, "/", "frag", "file:///#frag"},
        {u"", "file", "", -1, "/", "", "file:///"},
        {u"ftp://h:21x/p", "ftp", "h", 21, "/p", "", "ftp://h:21/p"},
    };
    for (const Case& c : cases) {
        QV_URI u(c.text);
        SCOPED_TRACE(N(c.text));
        EXPECT_EQ(N(u.scheme), c.scheme);
        EXPECT_EQ(N(u.host), c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(N(u.path), c.path);
        EXPECT_EQ(N(u.fragment), c.fragment);
        EXPECT_EQ(N(u.GetText()), c.written);
    }
}

// Equality folds letter case, so a bare name and its upper-case file URI are equal and share
// FoldedKey, but GetHash is case-sensitive. The port counts in both equality and the hash; the
// fragment counts in equality.
TEST(URITest, EqualityIgnoresLetterCaseButHashDoesNot)
{
    QV_URI a(u"Vexar.xsd");
    QV_URI b(u"FILE:///VEXAR.XSD");
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.GetHash(), b.GetHash());
    EXPECT_EQ(a.FoldedKey(), b.FoldedKey());
    EXPECT_FALSE(QV_URI(u"http://h:1/") == QV_URI(u"http://h:2/"));
    EXPECT_FALSE(QV_URI(u"http://h/a#x") == QV_URI(u"http://h/a"));

    QV_URI port(u"http://h/");
    uint64_t expected = port.GetHash();
    // Parse on an existing object replaces its fields, and GetHash must follow the new port.
    port.Parse(u"http://h:7/");
    EXPECT_NE(port.GetHash(), expected);
}

// A default-built value is unset, while one built from empty text is set.
TEST(URITest, ValueSetnessAndForms)
{
    XMLPD_URI unset;
    EXPECT_FALSE(unset.IsSet());
    XMLPD_URI empty(u"");
    EXPECT_TRUE(empty.IsSet());
    XMLPD_URI v(u"a&b.xsd");
    EXPECT_EQ(valuetest::TextOf(v), "file:///a&amp;b.xsd");
    std::string bin = valuetest::BinOf(XMLPD_URI(u"x"));
    // The expected bytes are three leading bytes followed by the nine characters of the file URI,
    // 12 in all. Read back, the value equals the upper-case X under case-folded equality.
    EXPECT_EQ(bin, std::string("\x33\x0A\x09" "file:///x", 12));
    XMLPD_URI back;
    valuetest::ReadBin(back, bin);
    EXPECT_TRUE(back.IsEqual(XMLPD_URI(u"X")));
    EXPECT_FALSE(back.IsEqual(XMLPD_URI(u"y")));
}
