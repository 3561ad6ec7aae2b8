/*
 * Keeps the built-in encoding registry: one process-wide map from upper-cased names to ENameMap
 * entries, created through the first TransService. addEncoding fills it, with registerEncodings
 * adding the built-in set. The name and id queries check this map first and fall back to the
 * platform hooks when it has no answer.
 */
#include "transcoders/TransService.h"

#include <atomic>
#include <vector>

#include "transcoders/ISO88591Transcoder.h"
#include "transcoders/MacRomanTranscoder.h"
#include "transcoders/UTF16Transcoder.h"
#include "transcoders/UTF8Transcoder.h"
#include "transcoders/Win1252Transcoder.h"
#include "util/Initialize.h"

namespace QVS {

namespace {

// Null until the first service is constructed; afterwards every service shares this map.
std::atomic<TransService::EncodingNameMap*> nameMap{nullptr};
CleanupEntry nameMapCleanup;

void destroyNameMap()
{
    // exchange leaves the slot null, so the map is deleted at most once.
    delete nameMap.exchange(nullptr);
}

}  // namespace

TransService::TransService()
{
    // Hands createSingleton the slot, its cleanup entry, the deleter and a factory for an empty
    // map.
    createSingleton(nameMap, nameMapCleanup, destroyNameMap, [] { return new EncodingNameMap(); });
}

TransService::~TransService() = default;

TransService::EncodingNameMap* TransService::encodingNameMap()
{
    return nameMap.load(std::memory_order_acquire);
}

bool TransService::upperCasedKey(const char16_t* name, std::u16string& key)
{
    key.clear();
    // A null name gives an empty key and is accepted.
    if (name == nullptr)
        return true;
    for (const char16_t* p = name; *p != 0; ++p) {
        // A 1024-unit name is accepted; a 1025th unit returns false.
        if (key.size() == MAX_NAME_LENGTH)
            return false;
        key.push_back(*p);
    }
    // upperCase works in place on zero-terminated text, so it gets a copy with a terminator.
    std::vector<char16_t> buffer(key.begin(), key.end());
    buffer.push_back(0);
    upperCase(buffer.data());
    key.assign(buffer.data(), buffer.size() - 1);
    return true;
}

void TransService::addEncoding(std::unique_ptr<ENameMap> entry)
{
    std::u16string key;
    // A null entry or an overlong name is dropped silently.
    if (entry == nullptr || !upperCasedKey(entry->getEncodingName(), key))
        return;
    encodingNameMap()->emplace(std::move(key), std::move(entry));
}

const char16_t* TransService::encodingNameFor(int32_t id)
{
    // Scans in key order and returns the first entry with this id; for id 65001, "UTF-8" sorts
    // before "UTF8" ('-' < '8'), so "UTF-8" is returned.
    for (const auto& item : *encodingNameMap())
        if (item.second->getId() == id)
            return item.second->getEncodingName();
    return platformEncodingNameFor(id);
}

int32_t TransService::encodingIdFor(const char16_t* name)
{
    std::u16string key;
    // An overlong name gives -1 without asking the platform.
    if (!upperCasedKey(name, key))
        return -1;
    auto found = encodingNameMap()->find(key);
    if (found != encodingNameMap()->end())
        return found->second->getId();
    // The platform receives the caller's name, not the upper-cased key.
    return platformEncodingIdFor(name);
}

bool TransService::isEncodingSupported(int32_t id)
{
    for (const auto& item : *encodingNameMap())
        if (item.second->getId() == id)
            return true;
    return platformIsEncodingSupported(id);
}

bool TransService::isEncodingNameSupported(const char16_t* name)
{
    std::u16string key;
    if (!upperCasedKey(name, key))
        return false;
    if (encodingNameMap()->count(key) != 0)
        return true;
    return platformIsEncodingNameSupported(name);
}

void registerEncodings(TransService* service)
{
    using UTF8 = ENameMapFor<UTF8Transcoder>;
    using Latin1 = ENameMapFor<ISO88591Transcoder>;
    using UTF16 = EEndianNameMapFor<UTF16Transcoder>;
    using MacRoman = ENameMapFor<MacRomanTranscoder>;
    using Win1252 = ENameMapFor<Win1252Transcoder>;

    // Both spellings share id 65001; a lookup by id returns the one whose key sorts first.
    service->addEncoding(std::make_unique<UTF8>(u"UTF-8", 65001));
    service->addEncoding(std::make_unique<UTF8>(u"UTF8", 65001));
    for (const char16_t* name : {u"ISO-8859-1", u"ISO_8859-1", u"IBM-819", u"IBM819", u"LATIN1", u"LATIN-1", u"LATIN_1"})
        service->addEncoding(std::make_unique<Latin1>(name, 28591));
    // Unmarked UTF-16 reads and writes in host order under its own number.
    for (const char16_t* name : {u"UTF-16", u"UCS2", u"IBM1200", u"IBM-1200", u"UTF16"})
        service->addEncoding(std::make_unique<UTF16>(name, 1205, false));
    service->addEncoding(std::make_unique<UTF16>(u"UTF-16 (BE)", 1200, true));
    service->addEncoding(std::make_unique<UTF16>(u"UTF-16BE", 1200, true));
    service->addEncoding(std::make_unique<UTF16>(u"UTF-16 (LE)", 1202, false));
    service->addEncoding(std::make_unique<UTF16>(u"UTF-16LE", 1202, false));
    // Keys are upper-cased, so "macroman" also finds this entry.
    for (const char16_t* name : {u"ISO8850-1", u"MacRoman", u"MacStandard"})
        service->addEncoding(std::make_unique<MacRoman>(name, 10000));
    service->addEncoding(std::make_unique<Win1252>(u"WINDOWS-1252", 1252));
}

}  // namespace QVS
