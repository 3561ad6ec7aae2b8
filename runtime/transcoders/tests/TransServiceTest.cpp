/*
 * Tests the Win32 transcoding service against a scripted charset database and, in places, the real
 * system database. FakeDatabase reports charsets and aliases in list order, which lets tests set
 * up alias chains, duplicates and rejected records; serviceOver builds a service over it and
 * registers the built-in encodings. Several expectations assume the process code page is UTF-8
 * (65001), so they only hold on such hosts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/CharsetDatabase.h"
#include "transcoders/LCPTranscoder.h"
#include "transcoders/UTF16Transcoder.h"
#include "transcoders/Win32TransService.h"
#include "transcoders/Win32Transcoder.h"

namespace {

using QVPlatform::CharsetRecord;

class FakeDatabase : public QVPlatform::CharsetDatabase {
public:
    // Set false to simulate a database that cannot be opened; the service then reads nothing.
    bool opens = true;
    std::vector<CharsetRecord> records;

    // Returns *this so records can be chained in the order enumerate will report them.
    FakeDatabase& charset(const char* name, uint32_t codePage, uint32_t internetEncoding)
    {
        CharsetRecord r;
        r.name = name;
        r.hasCodePage = true;
        r.codePage = codePage;
        r.hasInternetEncoding = true;
        r.internetEncoding = internetEncoding;
        records.push_back(r);
        return *this;
    }
    FakeDatabase& alias(const char* name, const char* target)
    {
        CharsetRecord r;
        r.name = name;
        r.hasAlias = true;
        r.aliasForCharset = target;
        records.push_back(r);
        return *this;
    }
    bool open() const override { return opens; }
    // Indices run from 0 upward; the first index past the list ends each enumeration pass.
    bool enumerate(uint32_t index, CharsetRecord& record) const override
    {
        if (index >= records.size())
            return false;
        record = records[index];
        return true;
    }
};

std::unique_ptr<QVS::Win32TransService> serviceOver(const FakeDatabase& database)
{
    auto service = std::make_unique<QVS::Win32TransService>(database);
    // Fills the shared encoding-name map, whose size the first test checks.
    QVS::registerEncodings(service.get());
    return service;
}

std::u16string text(const char16_t* p)
{
    // Maps nullptr to "<null>" so a failed lookup prints readably instead of reaching the string
    // constructor with a null pointer.
    return p != nullptr ? std::u16string(p) : std::u16string(u"<null>");
}

TEST(TransService, BuiltInNamesAndNumbers)
{
    auto service = serviceOver(FakeDatabase());
    struct NameCase {
        int32_t id;
        const char16_t* name;
    } names[] = {
        {65001, u"UTF-8"},       {28591, u"IBM-819"},      {1205, u"IBM-1200"},  {1200, u"UTF-16 (BE)"},
        {1202, u"UTF-16 (LE)"},  {10000, u"ISO8850-1"},    {1252, u"WINDOWS-1252"},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(std::u16string(c.name), text(service->encodingNameFor(c.id))) << c.id;
    EXPECT_EQ(nullptr, service->encodingNameFor(4242));
    // Both defaults come from GetACP, so they expect a UTF-8 process code page.
    EXPECT_EQ(u"UTF-8", text(service->getDefaultEncodingName()));
    EXPECT_EQ(65001, service->getDefaultCodePage());

    struct IdCase {
        const char16_t* name;
        int32_t id;
    } ids[] = {
        {u"utf-8", 65001}, {u"macroman", 10000}, {u"MacStandard", 10000}, {u"LATIN_1", 28591},
        {u"Latin_1", 28591}, {u"utf-16be", 1200}, {u"UTF-16 (le)", 1202}, {u"no-such", -1},
    };
    for (const IdCase& c : ids)
        EXPECT_EQ(c.id, service->encodingIdFor(c.name)) << std::string(c.name, c.name + 3);
    EXPECT_TRUE(service->isEncodingSupported(1205));
    EXPECT_FALSE(service->isEncodingSupported(4242));
    EXPECT_TRUE(service->isEncodingNameSupported(u"ibm819"));
    // The shared name map holds 22 entries after registration, and registering again leaves the
    // count unchanged.
    EXPECT_EQ(22u, QVS::TransService::encodingNameMap()->size());
    QVS::registerEncodings(service.get());  // existing keys keep their entries
    EXPECT_EQ(22u, QVS::TransService::encodingNameMap()->size());
}

TEST(TransService, BuiltInEntriesMakeTheirTranscoders)
{
    auto service = serviceOver(FakeDatabase());
    // at throws if the key is missing, which fails the test rather than crashing it.
    const QVS::ENameMap& big = *QVS::TransService::encodingNameMap()->at(u"UTF-16BE");
    std::unique_ptr<QVS::Transcoder> t(big.makeNew(512));
    auto* utf16 = dynamic_cast<QVS::UTF16Transcoder*>(t.get());
    ASSERT_NE(nullptr, utf16);
    EXPECT_TRUE(utf16->isSwapped());
    EXPECT_EQ(u"UTF-16BE", t->getEncodingName());
    EXPECT_EQ(512, t->getBlockSize());
    const uint8_t bytes[] = {0x00, 0x41};
    char16_t unit = 0;
    uint8_t size = 0;
    uint32_t eaten = 0;
    // 0x00 0x41 read high byte first gives 0x0041, 'A'.
    EXPECT_EQ(1u, t->transcodeFrom(bytes, 2, &unit, 1, eaten, &size));
    EXPECT_EQ(u'A', unit);
}

TEST(TransService, OverlongNamesAreRefusedOrTruncated)
{
    // 1024 bytes is the longest name databaseKey accepts.
    std::string longName(1024, 'a');
    FakeDatabase database;
    database.charset(longName.c_str(), 1252, 1252);
    auto service = serviceOver(database);
    std::u16string name(1025, u'a');
    // The base refuses at once; the platform keeps the first 1024 units.
    EXPECT_EQ(-1, service->encodingIdFor(name.c_str()));
    EXPECT_FALSE(service->isEncodingNameSupported(name.c_str()));
    EXPECT_EQ(1252, service->platformEncodingIdFor(name.c_str()));
    EXPECT_TRUE(service->platformIsEncodingNameSupported(name.c_str()));
    // The same name cut to 1024 units passes the base check and resolves through the platform
    // lookup.
    EXPECT_EQ(1252, service->encodingIdFor(name.substr(0, 1024).c_str()));
}

TEST(Win32TransService, ReadsCharsetsAndAliases)
{
    FakeDatabase database;
    database.alias("a-first", "utf-8")
        .alias("chain", "a-first")      // through an alias added earlier in the pass
        .alias("missing", "nowhere")    // target absent
        .alias("UTF-8", "utf-8")        // spelled like its target
        .charset("utf-8", 65001, 65001)
        .charset("windows-1252", 1252, 1252)
        .charset("bogus", 4242, 4242);  // not a code page of this system
    // A charset without an internet encoding: its ieCodePage falls back to its code page, 932.
    CharsetRecord noInternetEncoding;
    noInternetEncoding.name = "shift_jis";
    noInternetEncoding.hasCodePage = true;
    noInternetEncoding.codePage = 932;
    database.records.push_back(noInternetEncoding);
    CharsetRecord noCodePage;
    // A record with neither a code page nor an alias is dropped in both passes.
    noCodePage.name = "empty";
    database.records.push_back(noCodePage);

    QVS::Win32TransService service(database);
    const auto& map = service.getCharsetMap();
    std::vector<std::u16string> keys;
    for (const auto& item : map)
        keys.push_back(item.first);
    // MISSING lacks a target, the alias UTF-8 equals its target's key, BOGUS fails the code-page
    // check and EMPTY has no code page, so five keys remain, in map order.
    EXPECT_EQ((std::vector<std::u16string>{u"A-FIRST", u"CHAIN", u"SHIFT_JIS", u"UTF-8", u"WINDOWS-1252"}), keys);
    EXPECT_EQ(u"UTF-8", map.at(u"A-FIRST").aliasFor);
    // A chained alias names the alias it points to, while its code page comes through unchanged.
    EXPECT_EQ(u"A-FIRST", map.at(u"CHAIN").aliasFor);
    EXPECT_EQ(65001u, map.at(u"CHAIN").codePage);
    EXPECT_FALSE(map.at(u"UTF-8").isAlias);
    EXPECT_EQ(932u, map.at(u"SHIFT_JIS").ieCodePage);

    // The first entry of the code page in key order is an alias: its target.
    EXPECT_EQ(u"UTF-8", text(service.platformEncodingNameFor(65001)));
    EXPECT_EQ(u"WINDOWS-1252", text(service.platformEncodingNameFor(1252)));
    // 4242 never entered the map, so no name is found.
    EXPECT_EQ(nullptr, service.platformEncodingNameFor(4242));
    EXPECT_TRUE(service.platformIsEncodingSupported(932));
    EXPECT_FALSE(service.platformIsEncodingSupported(4242));
    EXPECT_EQ(932, service.platformEncodingIdFor(u"Shift_JIS"));

    FakeDatabase closed = database;
    closed.opens = false;
    // A database that fails to open leaves the map empty.
    EXPECT_TRUE(QVS::Win32TransService(closed).getCharsetMap().empty());
}

TEST(Win32TransService, TranscodersComeFromTheCharsetDatabaseOnly)
{
    FakeDatabase database;
    database.charset("utf-8", 65001, 65001).alias("x-unicode20utf8", "utf-8");
    auto service = serviceOver(database);
    int32_t status = 0;
    // Name lookup upper-cases the query, so any spelling of the alias finds it.
    std::unique_ptr<QVS::Transcoder> t(service->makeNewTranscoderFor(u"x-Unicode20UTF8", status, 100));
    auto* cp = dynamic_cast<QVS::Win32Transcoder*>(t.get());
    ASSERT_NE(nullptr, cp);
    EXPECT_EQ(0, status);
    EXPECT_EQ(65001u, cp->getCodePage());
    // The transcoder keeps the requested spelling, not the stored key.
    EXPECT_EQ(u"x-Unicode20UTF8", t->getEncodingName());

    // Built in, but absent from the database.
    EXPECT_EQ(nullptr, service->makeNewTranscoderFor(u"UTF-16", status, 100));
    // Failure returns nullptr and sets status to 1.
    EXPECT_EQ(1, status);

    // The system's own table lists the common names with usable pages.
    QVS::Win32TransService system;
    status = 0;
    // These expectations read the host's own charset database and depend on its contents.
    std::unique_ptr<QVS::Transcoder> sjis(system.makeNewTranscoderFor(u"Shift_JIS", status, 0));
    ASSERT_NE(nullptr, sjis);
    EXPECT_EQ(932u, static_cast<QVS::Win32Transcoder*>(sjis.get())->getCodePage());
    // "ANSI_X3.4-1968" sorts first among the 1252 entries and stands for US-ASCII.
    EXPECT_EQ(u"US-ASCII", text(system.platformEncodingNameFor(1252)));
    EXPECT_EQ(65001, system.platformEncodingIdFor(u"utf-8"));
    EXPECT_EQ(65000, system.platformEncodingIdFor(u"UTF-7"));
    // Detection pages and UTF-16 have no code-page conversion: they drop out.
    EXPECT_EQ(-1, system.platformEncodingIdFor(u"_autodetect"));
    EXPECT_EQ(-1, system.platformEncodingIdFor(u"unicode"));
}

TEST(Win32TransService, CaseSpaceAndFolding)
{
    auto service = serviceOver(FakeDatabase());
    // With n 5 the differing sixth units are never reached; with 6 they are.
    EXPECT_EQ(0, service->compareNIString(u"UTF-8x", u"utf-8y", 5));
    EXPECT_NE(0, service->compareNIString(u"UTF-8x", u"utf-8y", 6));
    // nullptr is compared as the empty string.
    EXPECT_EQ(0, service->compareIString(nullptr, u""));
    char16_t lower[] = u"MixED \u00C9";
    service->lowerCase(lower);
    // Case mapping is ASCII-only, so U+00C9 stays upper case.
    EXPECT_EQ(std::u16string(u"mixed \u00C9"), lower);
    for (char16_t c : {u' ', u'\t', u'\n', char16_t(0xA0), char16_t(0x3000)})
        EXPECT_TRUE(service->isSpace(c)) << int(c);
    // U+200B is not in isSpace's list.
    for (char16_t c : {u'a', u'0', char16_t(0x200B)})
        EXPECT_FALSE(service->isSpace(c)) << int(c);
    EXPECT_TRUE(service->supportsSourceOffsets());

    std::unique_ptr<char16_t[]> composed(service->compose(u"e\u0301te\u0302\u0301", -1, false));
    EXPECT_EQ(std::u16string(u"\u00E9t\u1EBF"), composed.get());
    std::unique_ptr<char16_t[]> decomposed(service->decompose(u"\u1EBF", 1, false));
    EXPECT_EQ(std::u16string(u"e\u0302\u0301"), decomposed.get());
    std::unique_ptr<char16_t[]> folded(service->compose(u"\uFF21\uFF42", 2, true));
    EXPECT_EQ(std::u16string(u"Ab"), folded.get());
    // An empty input measures to 0 and yields nullptr rather than an empty string.
    EXPECT_EQ(nullptr, service->compose(u"", 0, false));
    // A terminated text is measured with its terminator; the result is terminated.
    std::unique_ptr<char16_t[]> hangul(service->decompose(u"\uD55C", -1, false));
    EXPECT_EQ(std::u16string(u"\u1112\u1161\u11AB"), hangul.get());
    std::unique_ptr<char16_t[]> ligature(service->decompose(u"\uFB01", 1, true));
    EXPECT_EQ(std::u16string(u"fi"), ligature.get());

    std::unique_ptr<QVS::LCPTranscoder> lcp(service->makeNewLCPTranscoder());
    // The caller owns the new transcoder; unique_ptr deletes it.
    EXPECT_NE(nullptr, lcp);
}

TEST(Win32LCPTranscoder, WholeTextsInTheProcessCodePage)
{
    auto service = serviceOver(FakeDatabase());
    std::unique_ptr<QVS::LCPTranscoder> lcp(service->makeNewLCPTranscoder());
    // These sizes assume a UTF-8 process code page.
    EXPECT_EQ(4u, lcp->calcRequiredSize(u"\u00E9a"));  // two bytes, one byte, terminator
    // Going the other way, the size counts units: two for the decoded text plus the terminator.
    EXPECT_EQ(3u, lcp->calcRequiredSize("\xC3\xA9" "a"));
    EXPECT_EQ(0u, lcp->calcRequiredSize(static_cast<const char*>(nullptr)));

    char narrow[8] = "xxxxxxx";
    // maxBytes 7 lets the platform use all 8 cells of narrow.
    EXPECT_TRUE(lcp->transcode(u"\u00E9a", narrow, 7));
    EXPECT_STREQ("\xC3\xA9" "a", narrow);
    // "abcdefgh" needs 9 cells but only 4 are allowed, so conversion fails.
    EXPECT_FALSE(lcp->transcode(u"abcdefgh", narrow, 3));
    // A null text still leaves narrow as an empty string.
    EXPECT_TRUE(lcp->transcode(static_cast<const char16_t*>(nullptr), narrow, 7));
    EXPECT_STREQ("", narrow);

    char16_t wide[8];
    EXPECT_TRUE(lcp->transcode("h\xC3\xA9", wide, 7));
    EXPECT_EQ(std::u16string(u"h\u00E9"), wide);

    // The allocating overloads return new[] arrays, released here through unique_ptr<T[]>.
    std::unique_ptr<char16_t[]> w(lcp->transcode("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(std::u16string(u"\u00E9t\u00E9"), w.get());
    std::unique_ptr<char[]> n(lcp->transcode(u"\u20AC"));
    EXPECT_STREQ("\xE2\x82\xAC", n.get());
    // Empty input gives a one-cell empty string rather than nullptr; only a null text yields
    // nullptr.
    std::unique_ptr<char[]> empty(lcp->transcode(u""));
    EXPECT_STREQ("", empty.get());
    EXPECT_EQ(nullptr, lcp->transcode(static_cast<const char*>(nullptr)));
}

}  // namespace
