#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string>
#include <utility>

namespace QVPlatform {

namespace {

std::string iconvName(uint32_t codePage)
{
    switch (codePage) {
    case CP_UTF8:
        return "UTF-8";
    case CP_UTF7:
        return "UTF-7";
    case 20127:
        return "ANSI_X3.4-1968";
    default:
        break;
    }
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage == 28603 || codePage == 28605)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    return "CP" + std::to_string(codePage);
}

iconv_t invalidConverter()
{
    return reinterpret_cast<iconv_t>(-1);
}

iconv_t openConverter(uint32_t codePage, bool toWide)
{
    std::string name = iconvName(codePage);
    return toWide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
}

// Set when the calling thread's cache has been destroyed (at thread or
// process end); trivially destructible, so it can still be read then.
thread_local bool cacheGone = false;

// iconv descriptors are not thread-safe: each thread keeps its own, opened on
// first use and closed when the thread ends.
class ConverterCache {
public:
    ~ConverterCache()
    {
        for (auto& item : descriptors)
            if (item.second != invalidConverter())
                iconv_close(item.second);
        cacheGone = true;
    }

    iconv_t get(uint32_t codePage, bool toWide)
    {
        auto key = std::make_pair(codePage, toWide);
        auto found = descriptors.find(key);
        if (found != descriptors.end())
            return found->second;
        iconv_t cd = openConverter(codePage, toWide);
        descriptors.emplace(key, cd);
        return cd;
    }

private:
    std::map<std::pair<uint32_t, bool>, iconv_t> descriptors;
};

// A descriptor in its initial state: the thread's cached one, or, once the
// cache is gone (conversions from exit handlers), one of its own.
class Converter {
public:
    // toWide: code page -> UTF-16LE; otherwise the reverse.
    Converter(uint32_t codePage, bool toWide)
    {
        if (cacheGone) {
            cd = openConverter(codePage, toWide);
            owned = true;
        } else {
            thread_local ConverterCache cache;
            cd = cache.get(codePage, toWide);
        }
        if (valid())
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    ~Converter()
    {
        if (owned && valid())
            iconv_close(cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd != invalidConverter(); }
    iconv_t get() const { return cd; }

private:
    iconv_t cd;
    bool owned = false;
};

// Where converted bytes go: counted only (no target), or copied into the
// target while they fit. Allocates nothing.
class Sink {
public:
    Sink(char* target, size_t capacity) : target(target), capacity(capacity) {}

    void put(const char* bytes, size_t count)
    {
        if (target != nullptr) {
            if (count > capacity - std::min(used, capacity)) {
                overflow = true;
                return;
            }
            std::memcpy(target + used, bytes, count);
        }
        used += count;
    }

    size_t used = 0;
    bool overflow = false;

private:
    char* target;
    size_t capacity;
};

// Runs iconv over the whole input into `sink`. onBad(input offset) is called
// for each sequence iconv refuses; it puts a replacement into the sink and
// returns how many input bytes to skip (0 aborts the conversion).
template <class OnBad>
bool convertAll(iconv_t cd, const char* in, size_t inLength, Sink& sink, OnBad onBad)
{
    size_t inLeft = inLength;
    char* inPtr = const_cast<char*>(in);
    char chunk[256];
    while (inLeft > 0 && !sink.overflow) {
        char* outPtr = chunk;
        size_t outLeft = sizeof chunk;
        size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        sink.put(chunk, static_cast<size_t>(outPtr - chunk));
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        size_t skip = onBad(static_cast<size_t>(inPtr - in));
        if (skip == 0 || skip > inLeft)
            return false;
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = chunk;
    size_t outLeft = sizeof chunk;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    sink.put(chunk, static_cast<size_t>(outPtr - chunk));
    return !sink.overflow;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

uint32_t GetACP()
{
    return CP_UTF8;
}

bool IsValidCodePage(uint32_t codePage)
{
    return Converter(codePage, true).valid();
}

bool IsDBCSLeadByteEx(uint32_t codePage, uint8_t byte)
{
    switch (codePage) {
    case 932:  // Shift_JIS
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // GBK
    case 949:  // Unified Hangul Code
    case 950:  // Big5
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:  // Johab
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE) ||
               (byte >= 0xE0 && byte <= 0xF9);
    default:
        return false;
    }
}

int32_t MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char* source, int32_t sourceLength,
                            char16_t* target, int32_t targetLength)
{
    if (source == nullptr || sourceLength == 0 || sourceLength < -1 || targetLength < 0)
        return 0;
    if (targetLength > 0 && target == nullptr)
        return 0;
    size_t length = sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    Converter converter(codePage, true);
    if (!converter.valid())
        return 0;
    Sink sink(targetLength > 0 ? reinterpret_cast<char*>(target) : nullptr, static_cast<size_t>(targetLength) * 2);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    bool ok = convertAll(converter.get(), source, length, sink, [&](size_t) -> size_t {
        if (strict)
            return 0;
        static const char replacement[2] = {static_cast<char>(0xFD), static_cast<char>(0xFF)};  // U+FFFD
        sink.put(replacement, 2);
        return 1;
    });
    return ok ? static_cast<int32_t>(sink.used / 2) : 0;
}

int32_t WideCharToMultiByte(uint32_t codePage, uint32_t /*flags*/, const char16_t* source, int32_t sourceLength,
                            char* target, int32_t targetLength, const char* defaultChar, bool* usedDefaultChar)
{
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = false;
    if (source == nullptr || sourceLength == 0 || sourceLength < -1 || targetLength < 0)
        return 0;
    if (targetLength > 0 && target == nullptr)
        return 0;
    size_t units =
        sourceLength == -1 ? std::char_traits<char16_t>::length(source) + 1 : static_cast<size_t>(sourceLength);
    Converter converter(codePage, false);
    if (!converter.valid())
        return 0;
    // Like the system: U+FFFD in UTF-8, '?' in the other pages.
    const char* replacement = defaultChar != nullptr ? defaultChar : codePage == CP_UTF8 ? "\xEF\xBF\xBD" : "?";
    Sink sink(targetLength > 0 ? target : nullptr, static_cast<size_t>(targetLength));
    const char* bytes = reinterpret_cast<const char*>(source);
    bool ok = convertAll(converter.get(), bytes, units * 2, sink, [&](size_t offset) -> size_t {
        sink.put(replacement, std::strlen(replacement));
        if (usedDefaultChar != nullptr)
            *usedDefaultChar = true;
        size_t unit = offset / 2;
        // A valid pair without a mapping is one character.
        if (unit + 1 < units && isHigh(source[unit]) && isLow(source[unit + 1]))
            return 4;
        return 2;
    });
    return ok ? static_cast<int32_t>(sink.used) : 0;
}

}  // namespace QVPlatform
