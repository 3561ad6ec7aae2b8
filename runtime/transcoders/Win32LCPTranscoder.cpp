/*
 * Converts whole NUL-terminated texts between UTF-16 and the process code page reported by GetACP,
 * through the platform's MultiByteToWideChar and WideCharToMultiByte wrappers. The sizing methods
 * count the terminator, the buffer methods fill caller storage, and the one-argument transcode
 * overloads allocate with new[] and hand ownership to the caller.
 */
#include "transcoders/Win32LCPTranscoder.h"

#include <climits>
#include <cstring>
#include <string>

#include "platform/CodePage.h"

namespace QVS {

namespace {

// The conversion calls count in signed 32 bits.
int32_t cellsFor(uint32_t maximum)
{
    // Adds the terminator's cell: maxBytes 7 gives 8, so target needs maxBytes + 1 cells; limits
    // at or above INT32_MAX clamp to it.
    return maximum >= static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(maximum + 1);
}

}  // namespace

Win32LCPTranscoder::Win32LCPTranscoder() = default;

Win32LCPTranscoder::~Win32LCPTranscoder() = default;

uint32_t Win32LCPTranscoder::calcRequiredSize(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    const int32_t size =
        QVPlatform::WideCharToMultiByte(QVPlatform::GetACP(), 0, text, -1, nullptr, 0, nullptr, nullptr);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

uint32_t Win32LCPTranscoder::calcRequiredSize(const char* text)
{
    if (text == nullptr)
        return 0;
    const int32_t size =
        QVPlatform::MultiByteToWideChar(QVPlatform::GetACP(), QVPlatform::MB_PRECOMPOSED, text, -1, nullptr, 0);
    return size > 0 ? static_cast<uint32_t>(size) : 0;
}

bool Win32LCPTranscoder::transcode(const char16_t* text, char* target, uint32_t maxBytes)
{
    // Null, empty or zero-size input still leaves an empty string in target, which therefore needs
    // at least one cell.
    if (text == nullptr || *text == 0 || maxBytes == 0) {
        target[0] = '\0';
        return true;
    }
    const int32_t written = QVPlatform::WideCharToMultiByte(QVPlatform::GetACP(), 0, text, -1, target,
                                                            cellsFor(maxBytes), nullptr, nullptr);
    // Zero means the text and its terminator did not fit in maxBytes + 1 cells or could not be
    // converted.
    if (written == 0)
        return false;
    target[maxBytes] = '\0';
    return true;
}

bool Win32LCPTranscoder::transcode(const char* text, char16_t* target, uint32_t maxUnits)
{
    if (text == nullptr || *text == 0 || maxUnits == 0) {
        target[0] = 0;
        return true;
    }
    return QVPlatform::MultiByteToWideChar(QVPlatform::GetACP(), QVPlatform::MB_PRECOMPOSED, text, -1, target,
                                           cellsFor(maxUnits)) != 0;
}

char16_t* Win32LCPTranscoder::transcode(const char* text)
{
    if (text == nullptr)
        return nullptr;
    // Measured with an explicit length, so the count excludes the terminator and one more cell is
    // allocated for it.
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t measured =
        length == 0 ? 0
                    : QVPlatform::MultiByteToWideChar(QVPlatform::GetACP(), QVPlatform::MB_PRECOMPOSED, text, length,
                                                      nullptr, 0);
    // Empty or unconvertible text yields a one-cell empty string; only a null text returns
    // nullptr.
    if (measured <= 0)
        return new char16_t[1]{0};
    char16_t* result = new char16_t[measured + 1];
    QVPlatform::MultiByteToWideChar(QVPlatform::GetACP(), QVPlatform::MB_PRECOMPOSED, text, length, result,
                                    measured);
    result[measured] = 0;
    return result;
}

char* Win32LCPTranscoder::transcode(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    const int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
    const int32_t measured =
        length == 0 ? 0
                    : QVPlatform::WideCharToMultiByte(QVPlatform::GetACP(), 0, text, length, nullptr, 0, nullptr,
                                                      nullptr);
    if (measured <= 0)
        return new char[1]{'\0'};
    char* result = new char[measured + 1];
    QVPlatform::WideCharToMultiByte(QVPlatform::GetACP(), 0, text, length, result, measured, nullptr, nullptr);
    result[measured] = '\0';
    return result;
}

}  // namespace QVS
