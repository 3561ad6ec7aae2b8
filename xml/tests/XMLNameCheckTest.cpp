/*
 * Checks the name predicates: QV_XMLIsName on UTF-8 bytes, QV_XMLIsQNameText on UTF-16 qualified
 * names, and QV_XMLIsPrefix on atoms.
 */
#include <gtest/gtest.h>

#include "xml/inc/QV_XMLNameCheck.h"
#include "xml/inc/QV_XMLQNameUtil.h"

TEST(XMLNameCheck, AcceptsXMLNamesOnly)
{
    // A lone colon is accepted as a name, and so is a surrogate pair written as two three-byte
    // sequences.
    for (const char* good : {"a", "_x", "a:b", "a-b.c1", ":", "\xC3\xA9t\xC3\xA9", "x\xC2\xB7y",
                             "\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80"}) {
        EXPECT_TRUE(QV_XMLIsName(std::string(good))) << good;
    }
    // Refusals cover an empty name, a bad first character, space and markup characters, an
    // embedded NUL, and malformed UTF-8 as annotated.
    const std::string bad[] = {"", "1a", "-a", ".a", "a b", "x><y", "a=", "a\"", "a&b", std::string("a\0b", 3),
                               "\xC0\x80",            // U+0000 in the modified form
                               "\xED\xA0\x80",        // high surrogate alone
                               "\xED\xB0\x80",        // low surrogate alone
                               "\xE0\x80\xA1",        // overlong
                               "\xC3", "\xFF", "\xC2\xB7" /* may not start a name */};
    for (const std::string& b : bad) {
        EXPECT_FALSE(QV_XMLIsName(b)) << ::testing::PrintToString(b);
    }
}

TEST(XMLNameCheck, QualifiedNamesHaveAtMostOneInnerColon)
{
    // A qualified name holds at most one colon, with text on both sides of it; xmlns:p counts as a
    // name at this level.
    for (const char16_t* good : {u"a", u"p:a", u"xmlns:p"})
        EXPECT_TRUE(QV_XMLIsQNameText(good));
    for (const char16_t* bad : {u"", u":a", u"a:", u"a:b:c", u"::"})
        EXPECT_FALSE(QV_XMLIsQNameText(bad));
}

// The prefix of an element or attribute name; "xmlns" only declares.
TEST(XMLNameCheck, PrefixesOfNamesAreEmptyOrNCNamesOtherThanXmlns)
{
    // Among the look-alikes only lowercase xmlns is refused; xml itself is allowed. A combining
    // mark may follow a name start but may not lead.
    for (const char* good : {"", "p", "xml", "xmlnsx", "xmln", "XMLNS", "a.-\xCC\x80", "\xF0\x90\x80\x80"})
        EXPECT_TRUE(QV_XMLIsPrefix(AtomFromString(good))) << good;
    for (const char* bad : {"xmlns", "1p", "\xCC\x80" "a", "p:q"})
        EXPECT_FALSE(QV_XMLIsPrefix(AtomFromString(bad))) << bad;
}
