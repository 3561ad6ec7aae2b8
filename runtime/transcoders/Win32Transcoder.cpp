/*
 * Converts between a system code page and UTF-16 one character at a time, so each character's byte
 * length and unit count are known exactly. transcodeFrom sizes each character from its lead byte
 * before converting it, and transcodeTo hands surrogate pairs to the platform together. Invalid
 * bytes throw TranscodingException, and so do unrepresentable characters unless replacement is
 * allowed.
 */
#include "transcoders/Win32Transcoder.h"

#include "platform/CodePage.h"
#include "util/Exceptions.h"

namespace QVS {

namespace {

// MB_ERR_INVALID_CHARS makes invalid input fail instead of being replaced, which the unit-count
// check below turns into an exception.
constexpr uint32_t TO_WIDE_FLAGS = QVPlatform::MB_PRECOMPOSED | QVPlatform::MB_ERR_INVALID_CHARS;
constexpr uint32_t TO_BYTES_FLAGS = QVPlatform::WC_COMPOSITECHECK | QVPlatform::WC_SEPCHARS;

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Bytes of the character that starts with `lead`.
uint32_t characterLength(uint32_t codePage, uint8_t lead)
{
    // Example: lead 0xE3 in UTF-8 gives 3; in other pages a lead byte the platform reports as
    // double-byte gives 2.
    if (codePage == QVPlatform::CP_UTF8) {
        // UTF-8 has no lead bytes in the double-byte sense; its sequences
        // are as long as the lead byte says (invalid leads count as one).
        if (lead >= 0xC0 && lead < 0xE0)
            return 2;
        if (lead >= 0xE0 && lead < 0xF0)
            return 3;
        if (lead >= 0xF0 && lead < 0xF8)
            return 4;
        return 1;
    }
    return QVPlatform::IsDBCSLeadByteEx(codePage, lead) ? 2 : 1;
}

}  // namespace

Win32Transcoder::Win32Transcoder(const char16_t* encodingName, uint32_t codePage, uint32_t ieCodePage,
                                 int32_t blockSize)
    : Transcoder(encodingName, blockSize), ieCodePage(ieCodePage), codePage(codePage)
{
}

Win32Transcoder::~Win32Transcoder() = default;

uint32_t Win32Transcoder::transcodeFrom(const uint8_t* source, uint32_t sourceCount, char16_t* target,
                                        uint32_t maxUnits, uint32_t& bytesEaten, uint8_t* charSizes)
{
    bytesEaten = 0;
    uint32_t out = 0;
    while (out < maxUnits && bytesEaten < sourceCount) {
        const uint32_t length = characterLength(codePage, source[bytesEaten]);
        // A character cut off at the end of the source ends the call, and bytesEaten stops before
        // it.
        if (sourceCount - bytesEaten < length)
            break;
        char16_t units[4];
        const int32_t produced =
            QVPlatform::MultiByteToWideChar(codePage, TO_WIDE_FLAGS, reinterpret_cast<const char*>(source + bytesEaten),
                                            static_cast<int32_t>(length), units, 4);
        // One character is one unit, or a surrogate pair where the page
        // reaches beyond the basic plane.
        const bool pair = produced == 2 && isHighSurrogate(units[0]) && isLowSurrogate(units[1]);
        // Zero units from a failed conversion also land here.
        if (produced != 1 && !pair)
            throw TranscodingException();
        if (pair && maxUnits - out < 2)
            break;
        target[out] = units[0];
        charSizes[out++] = static_cast<uint8_t>(length);
        if (pair) {
            target[out] = units[1];
            // The low surrogate gets size 0 so the per-unit sizes sum to the bytes consumed.
            charSizes[out++] = 0;
        }
        bytesEaten += length;
    }
    return out;
}

uint32_t Win32Transcoder::transcodeTo(const char16_t* source, uint32_t sourceCount, uint8_t* target,
                                      uint32_t maxBytes, uint32_t& charsEaten, bool replaceUnrepresentable)
{
    charsEaten = 0;
    uint32_t out = 0;
    while (charsEaten < sourceCount && out < maxBytes) {
        // A surrogate pair is one character and converts as one.
        int32_t units = 1;
        if (isHighSurrogate(source[charsEaten]) && charsEaten + 1 < sourceCount &&
            isLowSurrogate(source[charsEaten + 1]))
            units = 2;
        bool usedDefault = false;
        const int32_t written = QVPlatform::WideCharToMultiByte(
            codePage, TO_BYTES_FLAGS, source + charsEaten, units, reinterpret_cast<char*>(target + out),
            static_cast<int32_t>(maxBytes - out), nullptr, &usedDefault);
        // Zero covers both a character that does not fit the remaining space and a failed
        // conversion; either one ends the call with charsEaten before it.
        if (written == 0)
            break;
        // usedDefault reports that the platform substituted its default character.
        if (usedDefault && !replaceUnrepresentable)
            throw TranscodingException();
        out += static_cast<uint32_t>(written);
        charsEaten += static_cast<uint32_t>(units);
    }
    return out;
}

bool Win32Transcoder::canTranscodeTo(uint32_t codePoint) const
{
    char16_t units[2];
    int32_t count = 1;
    if (codePoint > 0x10FFFF)
        return false;
    // Example: U+1F600 becomes D83D DE00 before conversion.
    if (codePoint > 0xFFFF) {
        units[0] = static_cast<char16_t>(((codePoint - 0x10000) >> 10) + 0xD800);
        units[1] = static_cast<char16_t>((codePoint & 0x3FF) + 0xDC00);
        count = 2;
    } else {
        units[0] = static_cast<char16_t>(codePoint);
    }
    char buffer[64];
    bool usedDefault = false;
    const int32_t written = QVPlatform::WideCharToMultiByte(codePage, TO_BYTES_FLAGS, units, count, buffer,
                                                            sizeof buffer, nullptr, &usedDefault);
    // A code point is representable only if conversion succeeds without the default character.
    return written > 0 && !usedDefault;
}

}  // namespace QVS
