#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "transcoders/TransService.h"

namespace QVPlatform {
class CharsetDatabase;
}

namespace QVS {

// One character set of the system's charset database.
struct CharsetEntry {
    std::u16string encodingName;  // upper case
    bool isAlias = false;
    std::u16string aliasFor;      // for an alias: the encodingName it stands for
    uint32_t codePage = 0;
    uint32_t ieCodePage = 0;      // stored and handed on; no conversion uses it
};

// The service over the system's code pages and charset database.
class Win32TransService : public TransService {
public:
    Win32TransService();  // reads the system charset database
    explicit Win32TransService(const QVPlatform::CharsetDatabase& database);
    ~Win32TransService() override;

    int32_t compareIString(const char16_t* a, const char16_t* b) override;
    int32_t compareNIString(const char16_t* a, const char16_t* b, uint32_t n) override;
    int32_t getDefaultCodePage() override;
    const char16_t* getDefaultEncodingName() override;
    bool isSpace(char16_t ch) override;
    LCPTranscoder* makeNewLCPTranscoder() override;
    bool supportsSourceOffsets() override;
    void upperCase(char16_t* text) override;
    void lowerCase(char16_t* text) override;
    char16_t* compose(const char16_t* text, int32_t length, bool foldCompatibility) override;
    char16_t* decompose(const char16_t* text, int32_t length, bool foldCompatibility) override;
    Transcoder* makeNewTranscoderFor(const char16_t* name, int32_t& status, int32_t blockSize) override;
    const char16_t* platformEncodingNameFor(int32_t codePage) override;
    int32_t platformEncodingIdFor(const char16_t* name) override;
    bool platformIsEncodingSupported(int32_t codePage) override;
    bool platformIsEncodingNameSupported(const char16_t* name) override;

    const std::map<std::u16string, CharsetEntry>& getCharsetMap() const { return charsetMap; }

private:
    void readCharsets(const QVPlatform::CharsetDatabase& database);
    const CharsetEntry* findCharset(const char16_t* name) const;

    std::map<std::u16string, CharsetEntry> charsetMap;
};

// A new service; the start-up routine keeps it as the process service.
Win32TransService* getWin32TransService();

}  // namespace QVS
