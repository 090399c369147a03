#include "pc/pcm16.h"

#include <cmath>
#if defined(__SSE__)
#include <immintrin.h>
#endif

namespace pc {

namespace {

// lrintf without the library call: the processor's conversion rounds to the nearest, ties to even.
std::int32_t round_to_int(float value) {
#if defined(__SSE__)
    return _mm_cvt_ss2si(_mm_set_ss(value));
#else
    return static_cast<std::int32_t>(std::lrintf(value));
#endif
}

} // namespace

std::int16_t pcm16(float sample) {
    // Through a 32-bit value: scaled by 2^31, clipped, rounded to the nearest (ties to even),
    // and its top 16 bits kept.
    const float scaled = sample * 2147483648.0f;
    std::int32_t wide;
    if (scaled >= 2147483647.0)
        wide = INT32_MAX;
    else if (scaled <= -2147483648.0)
        wide = INT32_MIN;
    else
        wide = round_to_int(scaled);
    return static_cast<std::int16_t>(wide >> 16);
}

// pcm16 for every value, eight at a time where the processor converts four at once (every x86-64
// one does): the same rounding, and the same clipping.
void to_pcm16(const float* in, std::int16_t* out, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(2147483648.0f);
    const __m128i largest = _mm_set1_epi32(INT32_MAX);
    for (; i + 8 <= n; i += 8) {
        __m128i halves[2];
        for (int h = 0; h < 2; ++h) {
            __m128 scaled = _mm_mul_ps(_mm_loadu_ps(in + i + 4 * h), scale);
            // Out of range the conversion gives INT32_MIN: right below, and put right above.
            __m128i wide = _mm_cvtps_epi32(scaled);
            __m128i above = _mm_castps_si128(_mm_cmpge_ps(scaled, scale));
            wide = _mm_or_si128(_mm_andnot_si128(above, wide), _mm_and_si128(above, largest));
            halves[h] = _mm_srai_epi32(wide, 16);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(halves[0], halves[1]));
    }
#endif
    for (; i < n; ++i) out[i] = pcm16(in[i]);
}

} // namespace pc
