#include <gtest/gtest.h>

#include <map>

#include "xml/tests/XMLTestSupport.h"

using namespace xmltest;

namespace {

// Atoms as a writer puts them: the text the first time, its number after.
// Records are built one atom at a time: the operands of + are unsequenced.
class Atoms {
public:
    // A record's tag and its two atoms.
    std::string operator()(char tag, const std::string& first, const std::string& second)
    {
        std::string out(1, tag);
        out += atom(first);
        out += atom(second);
        return out;
    }

private:
    std::string atom(const std::string& text)
    {
        if (text.empty())
            return Bytes({0x12});
        auto known = numbers.find(text);
        if (known != numbers.end())
            return Bytes({0x27, known->second});
        const int n = static_cast<int>(numbers.size());
        numbers[text] = n;
        return Bytes({0x32, static_cast<int>(text.size())}) + text;
    }

    std::map<std::string, int> numbers;
};

// Short Unicode string of ASCII text.
std::string S(const std::string& s)
{
    return Bytes({0x33, static_cast<int>(s.size() + 1), static_cast<int>(s.size())}) + s;
}

// Prefixes of the tests' documents: p, s (p's namespace name again), q (in
// other letter case), u (spelled with "url:" in front), w (with a "/./"
// segment); the namespace names the rules make one.
const char* const kPrefixes[][2] = {
    {"p", "http://anc.example/n"},      {"s", "http://anc.example/n"},    {"q", "HTTP://ANC.EXAMPLE/N"},
    {"u", "url:http://anc.example/n"}, {"w", "http://anc.example/./n"},
};

// <p:e> with attributes p:a0 ... p:a{n-1}, then `last` (as "x:name" or
// "name"), in XML text.
std::string TextElement(int n, const std::string& last)
{
    std::string out = "<p:e";
    for (const auto& prefix : kPrefixes)
        out += std::string(" xmlns:") + prefix[0] + "='" + prefix[1] + "'";
    for (int i = 0; i < n; ++i)
        out += " p:a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return out + " " + last + "='x'/>";
}

// The same in binary, the first attributes unprefixed (in p's namespace as
// well), the last with the prefix given.
std::string BinaryElement(int n, const std::string& lastPrefix, const std::string& lastLocal)
{
    Atoms record;
    std::string out = kPlainHeader;
    for (const auto& prefix : kPrefixes)
        out += record('\x04', "xmlns", prefix[0]) + S(prefix[1]);
    out += record('\x01', "p", "e");
    for (int i = 0; i < n; ++i)
        out += record('\x03', "", "a" + std::to_string(i)) + S(std::to_string(i));
    return out + record('\x03', lastPrefix, lastLocal) + S("x") + "\x02";
}

}  // namespace

// Two written names that the namespace rules give one expanded name refuse
// the document. Each refused document has a twin that differs from it in
// the last attribute's local name only and converts, so the refusal is the
// clash and no other failure. Elements usually have a few attributes, but
// the check must hold, and stay linear, for one with many.
TEST(AttributeNameClash, WrittenNamesThatMeetInOneNameAreRefused)
{
    struct Case {
        const char* what;
        std::string lastPrefix;
        std::string lastLocal;   // meets a0 ... a{n-1}
    } cases[] = {
        {"another prefix of the same namespace name", "s", "a1"},
        {"a prefix whose namespace name differs in letter case", "q", "a1"},
        {"a prefix whose namespace name has \"url:\" in front", "u", "a1"},
        {"a prefix whose namespace name has a \"/./\" segment", "w", "a1"},
    };
    for (int n : {2, 40}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", attributes: " + std::to_string(n));
            const std::string last = c.lastPrefix + ":" + c.lastLocal;
            EXPECT_FALSE(Parse(TextElement(n, last)));
            EXPECT_TRUE(Parse(TextElement(n, c.lastPrefix + ":z")));
            EXPECT_FALSE(Parse(BinaryElement(n, c.lastPrefix, c.lastLocal)));
            EXPECT_TRUE(Parse(BinaryElement(n, c.lastPrefix, "z")));
        }
        SCOPED_TRACE("unprefixed beside one in the element's namespace, attributes: " + std::to_string(n));
        // In text the first ones are prefixed, in binary unprefixed.
        EXPECT_FALSE(Parse(TextElement(n, "a1")));
        EXPECT_TRUE(Parse(TextElement(n, "z")));
        EXPECT_FALSE(Parse(BinaryElement(n, "p", "a1")));
        EXPECT_TRUE(Parse(BinaryElement(n, "p", "z")));
        // The same written name again is no clash: the record sets the value again.
        EXPECT_TRUE(Parse(BinaryElement(n, "", "a1")));
    }
}

// The set of names read is the element's own: the next element starts afresh.
TEST(AttributeNameClash, TheNextElementMayUseTheSameNames)
{
    std::string attributes;
    for (int i = 0; i < 40; ++i)
        attributes += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    EXPECT_TRUE(Parse("<r><e" + attributes + "/><e" + attributes + "/><f a0='1'/></r>"));

    Atoms record;
    std::string body = kPlainHeader + record('\x01', "", "r");
    for (const char* element : {"e", "e", "f"}) {
        body += record('\x01', "", element);
        for (int i = 0; i < (element[0] == 'e' ? 40 : 1); ++i)
            body += record('\x03', "", "a" + std::to_string(i)) + S(std::to_string(i));
        body += "\x02";
    }
    EXPECT_TRUE(Parse(body + "\x02"));
}
