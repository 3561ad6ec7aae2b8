#include <gtest/gtest.h>

#include "XMLTestSupport.h"

using namespace xmltest;

namespace {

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

// Attributes p:a0 ... p:a{n-1}, then `last` (as "p:name" or "name").
std::string TextAttributes(int n, const std::string& last)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " p:a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return out + " " + last + "='x'";
}

// The same as attribute records of a binary element in p's namespace; the
// names are spelled out, each used once (the last may repeat one).
std::string BinaryAttributes(int n, const std::string& lastPrefix, const std::string& lastLocal)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "\x03" + kEmpty + A("a" + std::to_string(i)) + S(std::to_string(i));
    return out + "\x03" + (lastPrefix.empty() ? kEmpty : A(lastPrefix)) + A(lastLocal) + S("x");
}

}  // namespace

// Elements usually have a few attributes; the check must hold, and stay
// linear, for one with many, and must forget them for the next element.
TEST(AttributeNameClash, ManyAttributesAreCheckedAndForgottenAtTheNextElement)
{
    const std::string decl = " xmlns:p='urn:anc' xmlns:q='URN:ANC'";
    struct Case {
        std::string what;
        std::string text;
        bool refused;
    } cases[] = {
        {"distinct", "<p:e" + decl + TextAttributes(40, "p:z") + "/>", false},
        {"last meets the first through another prefix", "<p:e" + decl + TextAttributes(40, "q:a0") + "/>", true},
        {"last meets one unprefixed", "<p:e" + decl + TextAttributes(40, "a39") + "/>", true},
        {"a sibling repeats the names of the one before",
         "<r" + decl + "><p:e" + TextAttributes(40, "p:z") + "/><p:e" + TextAttributes(40, "p:z") + "/><p:f a0='1'/></r>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.text) == nullptr, c.refused);
    }

    const std::string declare =
        "\x04" + A("xmlns") + A("p") + S("urn:anc") + "\x04" + Bytes({0x27, 0}) + A("q") + S("URN:ANC");
    const std::string start = "\x01" + Bytes({0x27, 1}) + A("e");
    struct BinaryCase {
        std::string what;
        std::string body;
        bool refused;
    } binaryCases[] = {
        {"distinct", declare + start + BinaryAttributes(40, "", "z") + "\x02", false},
        {"last meets one through another prefix", declare + start + BinaryAttributes(40, "q", "a7") + "\x02", true},
        {"a sibling repeats the names of the one before",
         declare + "\x01" + kEmpty + A("r") + start + BinaryAttributes(40, "", "z") + "\x02" + "\x01" +
             Bytes({0x27, 1}) + Bytes({0x27, 4}) + "\x03" + kEmpty + Bytes({0x27, 5}) + S("0") + "\x02\x02",
         false},
    };
    for (const BinaryCase& c : binaryCases) {
        SCOPED_TRACE("binary: " + c.what);
        EXPECT_EQ(Parse(kPlainHeader + c.body) == nullptr, c.refused);
    }
}
