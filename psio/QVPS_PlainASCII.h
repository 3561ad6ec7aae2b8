#pragma once

#include <cstdint>
#include <cstring>

#include "platform/VectorLoops.h"

// The plain units of the UTF-8 writer: printable ASCII other than the
// markup characters " & < >, which go out as one byte each in one pass,
// eight or four at a time where the processor can (see
// platform/VectorLoops.h).
namespace QVPS_PlainASCII {

struct Table {
    bool yes[128];
    constexpr Table() : yes() {
        for (unsigned u = 0x20; u < 0x80; ++u) yes[u] = u != '"' && u != '&' && u != '<' && u != '>';
    }
};
inline constexpr Table kPlain;

inline bool IsPlain(char16_t u) { return u < 0x80 && kPlain.yes[u]; }

// Copies the plain units that start p[0 .. n) to out, a byte each, and
// returns how many there are. out has room for n bytes.
template <bool Vector = QVPlatform::vectorLoops>
inline uint32_t CopyPrefix(const char16_t* p, uint32_t n, uint8_t* out) {
    uint32_t i = 0;
#if defined(__SSE2__)
    if constexpr (Vector) {
        // Compared as signed, units from 0x8000 up are below 0x20 and fail
        // with the rest.
        const __m128i low = _mm_set1_epi16(0x1F);
        const __m128i high = _mm_set1_epi16(0x80);
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i amp = _mm_set1_epi16(u'&');
        const __m128i lt = _mm_set1_epi16(u'<');
        const __m128i gt = _mm_set1_epi16(u'>');
        // The units of v that are not plain, two mask bits each.
        auto notPlain = [&](__m128i v) {
            const __m128i inRange = _mm_and_si128(_mm_cmpgt_epi16(v, low), _mm_cmplt_epi16(v, high));
            const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, amp)),
                                                 _mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, gt)));
            return _mm_movemask_epi8(_mm_andnot_si128(special, inRange)) ^ 0xFFFF;
        };
        while (n - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int bad = notPlain(v);
            if (bad != 0) {
                // The plain units before the first other one still go.
                const uint32_t plain = static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(bad))) / 2;
                for (uint32_t k = 0; k < plain; ++k) out[i + k] = static_cast<uint8_t>(p[i + k]);
                return i + plain;
            }
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
            i += 8;
        }
        // Most attribute values are shorter than eight units: four at a time
        // too, from a load of four only.
        if (n - i >= 4) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
            if ((notPlain(v) & 0xFF) == 0) {
                const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
                std::memcpy(out + i, &packed, 4);
                i += 4;
            }
        }
    }
#endif
    while (i < n && IsPlain(p[i])) {
        out[i] = static_cast<uint8_t>(p[i]);
        ++i;
    }
    return i;
}

}  // namespace QVPS_PlainASCII
