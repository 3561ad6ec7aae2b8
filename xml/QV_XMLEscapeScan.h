#pragma once

#include "platform/VectorLoops.h"

// Finding the units the XML writer cannot copy as they are: eight at a time
// where the processor can (see platform/VectorLoops.h).
namespace QV_XMLEscapeScan {

// A control, a unit that is no XML character (0xFFFE, 0xFFFF) or one of the
// markup characters " & < >.
inline bool needsEscape(char16_t u)
{
    // Letters and everything else above '>' take one test.
    if (u > u'>')
        return u >= 0xFFFE;
    return u < 0x20 || u == u'"' || u == u'&' || u == u'<' || u == u'>';
}

// The first unit at or after `from` that needsEscape, or length.
template <bool Vector = QVPlatform::vectorLoops>
inline unsigned nextEscape(const char16_t* text, unsigned from, unsigned length)
{
    unsigned i = from;
#if defined(__SSE2__)
    if constexpr (Vector) {
        // Compared as signed after flipping the top bit, so that the order is
        // that of the unsigned units.
        const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
        const __m128i below = _mm_set1_epi16(static_cast<short>(0x20 ^ 0x8000));
        const __m128i above = _mm_set1_epi16(static_cast<short>(0xFFFD ^ 0x8000));
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i amp = _mm_set1_epi16(u'&');
        const __m128i lt = _mm_set1_epi16(u'<');
        const __m128i gt = _mm_set1_epi16(u'>');
        while (length - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i x = _mm_xor_si128(v, flip);
            const __m128i outside = _mm_or_si128(_mm_cmplt_epi16(x, below), _mm_cmpgt_epi16(x, above));
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, amp)),
                                                 _mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, gt)));
            const int mask = _mm_movemask_epi8(_mm_or_si128(outside, special));
            if (mask != 0)
                return i + static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
            i += 8;
        }
    }
#endif
    while (i < length && !needsEscape(text[i]))
        ++i;
    return i;
}

}  // namespace QV_XMLEscapeScan
