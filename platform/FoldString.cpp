#include "platform/CodePage.h"

#include <string>
#include <unicode/unorm2.h>

namespace QVPlatform {

namespace {

// Composition and decomposition follow the Unicode normalisation forms:
// canonical (NFC, NFD) by default, compatibility (NFKC, NFKD) when the
// compatibility zone is folded as well.
const UNormalizer2* normalizerFor(uint32_t flags, UErrorCode* status)
{
    const bool fold = (flags & MAP_FOLDCZONE) != 0;
    if (flags & MAP_COMPOSITE)
        return fold ? unorm2_getNFKDInstance(status) : unorm2_getNFDInstance(status);
    if (flags & MAP_PRECOMPOSED)
        return fold ? unorm2_getNFKCInstance(status) : unorm2_getNFCInstance(status);
    return fold ? unorm2_getNFKCInstance(status) : nullptr;
}

}  // namespace

int32_t FoldStringW(uint32_t flags, const char16_t* source, int32_t sourceLength, char16_t* target,
                    int32_t targetLength)
{
    if (source == nullptr || sourceLength == 0 || sourceLength < -1 || targetLength < 0)
        return 0;
    if ((flags & MAP_PRECOMPOSED) && (flags & MAP_COMPOSITE))
        return 0;
    if (targetLength > 0 && target == nullptr)
        return 0;
    // A terminated source is folded with its terminator, which every form
    // keeps as it is, so the result is terminated and counts it too.
    const size_t length =
        sourceLength == -1 ? std::char_traits<char16_t>::length(source) + 1 : static_cast<size_t>(sourceLength);
    if (length > static_cast<size_t>(INT32_MAX))
        return 0;

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = normalizerFor(flags, &status);
    if (U_FAILURE(status))
        return 0;
    if (normalizer == nullptr) {
        if (targetLength == 0)
            return static_cast<int32_t>(length);
        if (length > static_cast<size_t>(targetLength))
            return 0;
        std::char_traits<char16_t>::copy(target, source, length);
        return static_cast<int32_t>(length);
    }
    // ICU measures when given no room: it then reports an overflow.
    const int32_t produced = unorm2_normalize(normalizer, source, static_cast<int32_t>(length),
                                              targetLength == 0 ? nullptr : target, targetLength, &status);
    if (targetLength == 0)
        return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status) ? produced : 0;
    return U_FAILURE(status) ? 0 : produced;
}

}  // namespace QVPlatform
