#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "transcoders/ENameMap.h"

namespace QVS {

class LCPTranscoder;
class Transcoder;

// Every character-set service of the runtime: case-insensitive comparison
// and case mapping of UTF-16 text, composition, encoding names and numbers,
// and transcoders. Texts are zero-terminated UTF-16. The built-in encoding
// names live in one process-wide map consulted before the platform.
class TransService {
public:
    // Upper-cased name -> entry, in plain code-unit order.
    using EncodingNameMap = std::map<std::u16string, std::unique_ptr<ENameMap>>;

    // Longest name the lookups accept (base) or keep (platform).
    static constexpr uint32_t MAX_NAME_LENGTH = 1024;

    TransService();
    TransService(const TransService&) = delete;
    TransService& operator=(const TransService&) = delete;
    virtual ~TransService();

    virtual int32_t compareIString(const char16_t* a, const char16_t* b) = 0;
    virtual int32_t compareNIString(const char16_t* a, const char16_t* b, uint32_t n) = 0;
    virtual const char16_t* encodingNameFor(int32_t id);
    virtual int32_t encodingIdFor(const char16_t* name);
    virtual bool isEncodingSupported(int32_t id);
    virtual bool isEncodingNameSupported(const char16_t* name);
    virtual int32_t getDefaultCodePage() = 0;
    virtual const char16_t* getDefaultEncodingName() = 0;
    virtual bool isSpace(char16_t ch) = 0;
    virtual LCPTranscoder* makeNewLCPTranscoder() = 0;
    virtual bool supportsSourceOffsets() = 0;
    virtual void upperCase(char16_t* text) = 0;
    virtual void lowerCase(char16_t* text) = 0;
    // New[] text owned by the caller, or null when nothing results.
    // length -1: zero-terminated.
    virtual char16_t* compose(const char16_t* text, int32_t length, bool foldCompatibility) = 0;
    virtual char16_t* decompose(const char16_t* text, int32_t length, bool foldCompatibility) = 0;
    // From the platform's charset database only; not found: status = 1, null.
    virtual Transcoder* makeNewTranscoderFor(const char16_t* name, int32_t& status, int32_t blockSize) = 0;
    virtual const char16_t* platformEncodingNameFor(int32_t codePage) = 0;
    virtual int32_t platformEncodingIdFor(const char16_t* name) = 0;
    virtual bool platformIsEncodingSupported(int32_t codePage) = 0;
    virtual bool platformIsEncodingNameSupported(const char16_t* name) = 0;

    // The process-wide built-in name map (null before the first service).
    static EncodingNameMap* encodingNameMap();

    // Adds `entry` under its upper-cased name; an existing key keeps its entry.
    void addEncoding(std::unique_ptr<ENameMap> entry);

private:
    // Copy of `name` upper-cased through upperCase; false when too long.
    bool upperCasedKey(const char16_t* name, std::u16string& key);
};

// Adds the 22 built-in encodings in their registration order.
void registerEncodings(TransService* service);

}  // namespace QVS
