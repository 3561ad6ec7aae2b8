/*
 * Converts text between the process code page and UTF-16, renders 32-bit integers as radix text,
 * and supplies null-tolerant helpers for zero-terminated UTF-16 strings. Each code-page conversion
 * makes a measuring platform call with no target and then a second call into a string of the
 * measured size. Integer text is built least significant digit first in a scratch buffer by
 * radixDigits, then reversed into the caller's target by writeReversed. setLCPTranscoder and
 * getLCPTranscoder share one function-local slot, while case-insensitive comparison and
 * upper-casing go to the transcoder service.
 */
#include "util/StringUtils.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "transcoders/LCPTranscoder.h"
#include "transcoders/TransService.h"
#include "util/Exceptions.h"
#include "util/Initialize.h"

namespace QVS {

namespace {

// The holder is heap-allocated and never deleted, so it is not torn down with other statics and
// the transcoder it owns lives until process end.
std::unique_ptr<LCPTranscoder>& lcpTranscoder()
{
    static std::unique_ptr<LCPTranscoder>* kept = new std::unique_ptr<LCPTranscoder>();
    return *kept;
}

const char16_t DIGITS[] = u"0123456789ABCDeF";

// Digits of `value` in `radix`, least significant first, into `work`;
// returns their number. Throws as binToText documents.
uint32_t radixDigits(uint32_t value, uint32_t maxChars, uint32_t radix, char16_t* work)
{
    if (maxChars == 0)
        throw IllegalArgumentException(u"zero sized target buffer");
    if (value == 0) {
        work[0] = u'0';
        return 1;
    }
    uint32_t count = 0;
    // Radix 2 and 16 are powers of two, so each digit is the low bits under mask radix-1 and the
    // value shifts right by 1 or 4; radix 8 and 10 use remainder and quotient. Example: 255 in
    // radix 16 gives 'F','F'.
    switch (radix) {
    case 2:
    case 16: {
        const uint32_t shift = radix == 2 ? 1 : 4;
        for (; value != 0; value >>= shift)
            work[count++] = DIGITS[value & (radix - 1)];
        break;
    }
    case 8:
    case 10:
        for (; value != 0; value /= radix)
            work[count++] = DIGITS[value % radix];
        break;
    default:
        throw RuntimeException(1);
    }
    // The size check runs only after every digit is produced; the 33-slot work buffer holds the 32
    // binary digits of any uint32_t. Example: 1000 in radix 10 with maxChars 3 yields 4 digits and
    // throws.
    if (count > maxChars)
        throw IllegalArgumentException(u"target buffer is too small");
    return count;
}

void writeReversed(const char16_t* work, uint32_t count, char16_t* target)
{
    for (uint32_t i = 0; i < count; ++i)
        target[i] = work[count - 1 - i];
    target[count] = 0;
}

}  // namespace

std::u16string toWide(const std::string& text)
{
    // The platform call takes a 32-bit length, so longer input returns "", as does empty input.
    if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX))
        return std::u16string();
    const uint32_t codePage = QVPlatform::GetACP();
    const int32_t size = static_cast<int32_t>(text.size());
    // With a null target and zero size this call only measures the UTF-16 units needed; the second
    // call writes into a string of exactly that size.
    const int32_t measured =
        QVPlatform::MultiByteToWideChar(codePage, QVPlatform::MB_PRECOMPOSED, text.data(), size, nullptr, 0);
    if (measured <= 0)
        return std::u16string();
    std::u16string result(static_cast<size_t>(measured), u'\0');
    const int32_t written =
        QVPlatform::MultiByteToWideChar(codePage, QVPlatform::MB_PRECOMPOSED, text.data(), size, &result[0], measured);
    // If the writing call fails, the result is emptied rather than left as measured zero units.
    result.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return result;
}

std::string toNarrow(const std::u16string& text)
{
    // Only the units before the first zero are converted; a leading zero gives "".
    const size_t end = text.find(u'\0');
    const size_t units = end == std::u16string::npos ? text.size() : end;
    if (units == 0 || units > static_cast<size_t>(INT32_MAX))
        return std::string();
    const uint32_t codePage = QVPlatform::GetACP();
    const int32_t size = static_cast<int32_t>(units);
    const int32_t measured =
        QVPlatform::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (measured <= 0)
        return std::string();
    std::string result(static_cast<size_t>(measured), '\0');
    const int32_t written =
        QVPlatform::WideCharToMultiByte(codePage, 0, text.data(), size, &result[0], measured, nullptr, nullptr);
    result.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return result;
}

std::u16string toWString(int32_t value)
{
    char16_t buffer[16];
    // maxChars 11 leaves room for the ten digits of any magnitude; the signed form writes '-' plus
    // up to ten digits and a terminator, at most 12 units of the 16.
    binToText(value, buffer, 11, 10);
    return buffer;
}

std::u16string toWString(uint32_t value)
{
    char16_t buffer[16];
    binToText(value, buffer, 10, 10);
    return buffer;
}

void setLCPTranscoder(LCPTranscoder* transcoder)
{
    lcpTranscoder().reset(transcoder);
}

LCPTranscoder* getLCPTranscoder()
{
    return lcpTranscoder().get();
}

void binToText(uint32_t value, char16_t* target, uint32_t maxChars, uint32_t radix)
{
    char16_t work[33];
    const uint32_t count = radixDigits(value, maxChars, radix, work);
    writeReversed(work, count, target);
}

void binToText(int32_t value, char16_t* target, uint32_t maxChars, uint32_t radix)
{
    if (value >= 0) {
        binToText(static_cast<uint32_t>(value), target, maxChars, radix);
        return;
    }
    char16_t work[33];
    // Subtracting in unsigned arithmetic gives the magnitude even for INT32_MIN, whose negation
    // does not fit int32_t: 0u - 0x80000000 is 2147483648. The '-' sits before the maxChars + 1
    // units, so target needs maxChars + 2.
    const uint32_t count = radixDigits(0u - static_cast<uint32_t>(value), maxChars, radix, work);
    target[0] = u'-';
    writeReversed(work, count, target + 1);
}

int32_t compareString(const char16_t* a, const char16_t* b)
{
    // Both present: the result is the difference of the first differing units, so "ab" against
    // "ac" gives -1; equal strings reach the shared terminator and give 0.
    if (a != nullptr && b != nullptr) {
        for (;; ++a, ++b) {
            if (*a != *b)
                return static_cast<int32_t>(*a) - static_cast<int32_t>(*b);
            if (*a == 0)
                return 0;
        }
    }
    // One null: the result is the other string's length, negated when a is null, so null against
    // "abc" gives -3; both null give 0.
    if (a != nullptr)
        return static_cast<int32_t>(std::char_traits<char16_t>::length(a));
    if (b != nullptr)
        return -static_cast<int32_t>(std::char_traits<char16_t>::length(b));
    return 0;
}

bool copyNString(char16_t* target, const char16_t* source, uint32_t maxChars)
{
    uint32_t i = 0;
    if (source != nullptr)
        for (; i < maxChars && source[i] != 0; ++i)
            target[i] = source[i];
    target[i] = 0;
    // Example: maxChars 3 and source "abcd" copy "abc", stop at 'd' and return false; a null
    // source writes an empty text and returns true.
    return source == nullptr || source[i] == 0;
}

char16_t* replicate(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    const uint32_t n = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
    char16_t* copy = new char16_t[n + 1];
    for (uint32_t i = 0; i <= n; ++i)
        copy[i] = text[i];
    return copy;
}

uint64_t hashString(const char16_t* text, uint64_t modulus)
{
    if (modulus == 0)
        throw IllegalArgumentException();
    uint64_t h = 0;
    if (text != nullptr)
        for (; *text != 0; ++text)
            h = h * 38 + (h >> 24) + *text;
    return h % modulus;
}

int32_t compareIString(const std::u16string& a, const std::u16string& b)
{
    return getTransService()->compareIString(a.c_str(), b.c_str());
}

int32_t compareIString(const char16_t* a, const char16_t* b)
{
    return getTransService()->compareIString(a, b);
}

void upperCase(char16_t* text)
{
    getTransService()->upperCase(text);
}

}  // namespace QVS
