/*
 * Implements the transcoding service over the system's code pages. Construction reads the charset
 * database once into charsetMap, keyed by upper-cased names; name lookups upper-case and truncate
 * the query the same way, and code-page lookups scan the map in key order. Case mapping and
 * comparison here are ASCII-only, while composition and Win32Transcoder creation defer to the
 * platform.
 */
#include "transcoders/Win32TransService.h"

#include <vector>

#include "platform/CharsetDatabase.h"
#include "platform/CodePage.h"
#include "transcoders/Win32LCPTranscoder.h"
#include "transcoders/Win32Transcoder.h"
#include "util/StringUtils.h"

namespace QVS {

namespace {

// Case mapping is ASCII-only and independent of the host's locale.
char16_t toLowerUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
char16_t toUpperUnit(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Platform lookups use at most the first MAX_NAME_LENGTH units, upper-cased.
std::u16string platformKey(const char16_t* name)
{
    std::u16string key;
    if (name == nullptr)
        return key;
    // Longer names are cut, so a query differing only after the limit still finds the entry.
    for (const char16_t* p = name; *p != 0 && key.size() < TransService::MAX_NAME_LENGTH; ++p)
        key.push_back(toUpperUnit(*p));
    return key;
}

// A database name as a key: UTF-16, upper case; empty when it cannot be
// converted or is longer than the database allows.
std::u16string databaseKey(const std::string& name)
{
    // A name of exactly 1024 bytes is still accepted; 1025 yields an empty key, which callers
    // skip.
    if (name.size() > 1024)
        return std::u16string();
    std::u16string key = toWide(name);
    for (char16_t& c : key)
        c = toUpperUnit(c);
    return key;
}

char16_t* fold(const char16_t* text, int32_t length, uint32_t flags)
{
    // Measures first, then converts into measured + 1 cells; with length -1 the measurement
    // includes the terminator, otherwise the extra cell holds it. An empty input measures 0 and
    // returns nullptr.
    const int32_t measured = QVPlatform::FoldStringW(flags, text, length, nullptr, 0);
    if (measured <= 0)
        return nullptr;
    char16_t* result = new char16_t[measured + 1];
    const int32_t produced = QVPlatform::FoldStringW(flags, text, length, result, measured + 1);
    result[produced > 0 ? produced : 0] = 0;
    return result;
}

}  // namespace

Win32TransService::Win32TransService() : Win32TransService(QVPlatform::systemCharsetDatabase()) {}

Win32TransService::Win32TransService(const QVPlatform::CharsetDatabase& database)
{
    readCharsets(database);
}

Win32TransService::~Win32TransService() = default;

void Win32TransService::readCharsets(const QVPlatform::CharsetDatabase& database)
{
    if (!database.open())
        return;
    QVPlatform::CharsetRecord record;
    // Character sets of their own first, so that aliases can find them.
    for (uint32_t index = 0; database.enumerate(index, record); ++index) {
        // Aliases are left for the second pass; records without a code page, or with one the
        // system rejects, are dropped.
        if (record.hasAlias || !record.hasCodePage || !QVPlatform::IsValidCodePage(record.codePage))
            continue;
        std::u16string key = databaseKey(record.name);
        if (key.empty())
            continue;
        CharsetEntry entry;
        entry.encodingName = key;
        entry.codePage = record.codePage;
        // Falls back to the record's own code page when no internet encoding is given.
        entry.ieCodePage = record.hasInternetEncoding ? record.internetEncoding : record.codePage;
        // emplace keeps the first entry for a key; later duplicates are ignored.
        charsetMap.emplace(std::move(key), std::move(entry));
    }
    // Because entries are inserted during this pass, an alias can name an alias listed before it;
    // one listed after it is dropped. A chained alias copies the code pages but records the
    // intermediate alias name in aliasFor.
    for (uint32_t index = 0; database.enumerate(index, record); ++index) {
        if (!record.hasAlias || record.aliasForCharset.size() > 1024)
            continue;
        std::u16string targetKey = databaseKey(record.aliasForCharset);
        auto target = charsetMap.find(targetKey);
        if (targetKey.empty() || target == charsetMap.end())
            continue;
        std::u16string key = databaseKey(record.name);
        // An alias spelled like its target would only collide with the target's key.
        if (key.empty() || key == target->second.encodingName)
            continue;
        CharsetEntry entry;
        entry.encodingName = key;
        entry.isAlias = true;
        entry.aliasFor = target->second.encodingName;
        entry.codePage = target->second.codePage;
        entry.ieCodePage = target->second.ieCodePage;
        charsetMap.emplace(std::move(key), std::move(entry));
    }
}

const CharsetEntry* Win32TransService::findCharset(const char16_t* name) const
{
    auto found = charsetMap.find(platformKey(name));
    return found != charsetMap.end() ? &found->second : nullptr;
}

int32_t Win32TransService::compareIString(const char16_t* a, const char16_t* b)
{
    // UINT32_MAX as the count means the comparison ends only at a difference or a shared
    // terminator.
    return compareNIString(a, b, UINT32_MAX);
}

int32_t Win32TransService::compareNIString(const char16_t* a, const char16_t* b, uint32_t n)
{
    if (a == nullptr)
        a = u"";
    if (b == nullptr)
        b = u"";
    // The difference check precedes the terminator check, so "ab" against "abc" returns -99 (0
    // minus 'c').
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t x = toLowerUnit(a[i]);
        const char16_t y = toLowerUnit(b[i]);
        if (x != y)
            return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        if (x == 0)
            break;
    }
    return 0;
}

int32_t Win32TransService::getDefaultCodePage()
{
    return static_cast<int32_t>(QVPlatform::GetACP());
}

const char16_t* Win32TransService::getDefaultEncodingName()
{
    return encodingNameFor(static_cast<int32_t>(QVPlatform::GetACP()));
}

bool Win32TransService::isSpace(char16_t ch)
{
    // The Unicode white-space characters of the basic plane.
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

LCPTranscoder* Win32TransService::makeNewLCPTranscoder()
{
    return new Win32LCPTranscoder();
}

bool Win32TransService::supportsSourceOffsets()
{
    return true;
}

void Win32TransService::upperCase(char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        *text = toUpperUnit(*text);
}

void Win32TransService::lowerCase(char16_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        *text = toLowerUnit(*text);
}

char16_t* Win32TransService::compose(const char16_t* text, int32_t length, bool foldCompatibility)
{
    return fold(text, length, QVPlatform::MAP_PRECOMPOSED | (foldCompatibility ? QVPlatform::MAP_FOLDCZONE : 0));
}

char16_t* Win32TransService::decompose(const char16_t* text, int32_t length, bool foldCompatibility)
{
    return fold(text, length, QVPlatform::MAP_COMPOSITE | (foldCompatibility ? QVPlatform::MAP_FOLDCZONE : 0));
}

Transcoder* Win32TransService::makeNewTranscoderFor(const char16_t* name, int32_t& status, int32_t blockSize)
{
    const CharsetEntry* entry = findCharset(name);
    if (entry == nullptr) {
        // On success status is left as the caller set it.
        status = 1;
        return nullptr;
    }
    // The transcoder keeps the caller's spelling of the name, not the upper-cased key.
    return new Win32Transcoder(name, entry->codePage, entry->ieCodePage, blockSize);
}

const char16_t* Win32TransService::platformEncodingNameFor(int32_t codePage)
{
    // Returns the first match in key order, so an alias sorting before its target yields the
    // target's name; the pointers stay valid while the service lives because the map is not
    // changed after construction.
    for (const auto& item : charsetMap) {
        const CharsetEntry& entry = item.second;
        if (entry.codePage == static_cast<uint32_t>(codePage))
            return entry.isAlias ? entry.aliasFor.c_str() : entry.encodingName.c_str();
    }
    return nullptr;
}

int32_t Win32TransService::platformEncodingIdFor(const char16_t* name)
{
    const CharsetEntry* entry = findCharset(name);
    return entry != nullptr ? static_cast<int32_t>(entry->codePage) : -1;
}

bool Win32TransService::platformIsEncodingSupported(int32_t codePage)
{
    for (const auto& item : charsetMap)
        if (item.second.codePage == static_cast<uint32_t>(codePage))
            return true;
    return false;
}

bool Win32TransService::platformIsEncodingNameSupported(const char16_t* name)
{
    return findCharset(name) != nullptr;
}

// The caller owns the returned service.
Win32TransService* getWin32TransService()
{
    return new Win32TransService();
}

}  // namespace QVS
