/*
 * Three loops over string units. Each has an SSE2 path, taken when the Vector parameter is true
 * and SSE2 is compiled in, and a scalar loop that finishes whatever is left or does all the work
 * otherwise. AllNarrow tests whether wide text can be stored at one byte per unit, Narrow stores
 * it that way, and Widen reverses Narrow. Vector defaults to QVPlatform::vectorLoops, so a caller
 * can force the scalar path.
 */
#pragma once

#include <cstddef>

#include "platform/VectorLoops.h"

// The loops over the units of a string value. Values are short and many:
// the loops take them sixteen or eight at a time where the processor can
// (see platform/VectorLoops.h).
namespace XMLPD_WStringUnits {

// Whether every unit is below 0x100.
template <bool Vector = QVPlatform::vectorLoops>
inline bool AllNarrow(const char16_t* units, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Vector) {
        const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00));
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            // Masking keeps each unit's high byte. All sixteen bytes compare equal to zero, giving
            // movemask 0xFFFF, only when all eight units have a zero high byte.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
                return false;
        }
    }
#endif
    char16_t rest = 0;
    for (; i < n; ++i)
        rest |= units[i];
    // The remaining units are ORed together: any unit of 0x100 or more leaves the OR at 0x100 or
    // more.
    return rest < 0x100;
}

// units: all below 0x100.
template <bool Vector = QVPlatform::vectorLoops>
inline void Narrow(const char16_t* units, size_t n, unsigned char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Vector) {
        for (; i + 16 <= n; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
            // packus saturates signed 16-bit lanes to 0..255, and units below 0x100 pass through
            // unchanged, which is why the precondition is needed.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
        if (i + 8 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            // A last group of eight goes through one pack, and only the low eight bytes are
            // stored.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, a));
            i += 8;
        }
    }
#endif
    for (; i < n; ++i)
        out[i] = static_cast<unsigned char>(units[i]);
}

template <bool Vector = QVPlatform::vectorLoops>
inline void Widen(const unsigned char* bytes, size_t n, char16_t* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Vector) {
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Pairing each byte with a zero byte gives a 16-bit unit of that value in
            // little-endian order.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
        }
        if (i + 8 <= n) {
            // loadl reads just eight bytes, so nothing past the input is read.
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
            i += 8;
        }
    }
#endif
    for (; i < n; ++i)
        out[i] = bytes[i];
}

}  // namespace XMLPD_WStringUnits
