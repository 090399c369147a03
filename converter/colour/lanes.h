// Four floats (or four ints) worked on at once: with SSE2 where the processor has it, else one
// after the other. Every lane's result is what the same operation on a single float gives, bit
// for bit (IEEE single precision in both), so code written with these gives the answers of the
// same code written for one float.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <cmath>
#include <cstring>
#endif

namespace brix::lanes {

#if defined(__SSE2__)

struct F4 {
    __m128 v;
};
struct I4 {
    __m128i v;
};
struct M4 { // all bits set in the lanes where a comparison holds
    __m128 v;
};

inline F4 splat(float x) {
    return {_mm_set1_ps(x)};
}
inline I4 splat(std::int32_t x) {
    return {_mm_set1_epi32(x)};
}
inline F4 load(const float* p) {
    return {_mm_loadu_ps(p)};
}
inline I4 load(const std::int32_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
inline void store(float* p, F4 a) {
    _mm_storeu_ps(p, a.v);
}
inline void store(std::int32_t* p, I4 a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v);
}
inline F4 operator+(F4 a, F4 b) {
    return {_mm_add_ps(a.v, b.v)};
}
inline F4 operator-(F4 a, F4 b) {
    return {_mm_sub_ps(a.v, b.v)};
}
inline F4 operator*(F4 a, F4 b) {
    return {_mm_mul_ps(a.v, b.v)};
}
inline F4 operator/(F4 a, F4 b) {
    return {_mm_div_ps(a.v, b.v)};
}
inline F4 operator-(F4 a) {
    return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))};
}
inline F4 sqrt(F4 a) {
    return {_mm_sqrt_ps(a.v)};
}
// Not for NaNs: which of the two comes back then differs from std::max.
inline F4 max(F4 a, F4 b) {
    return {_mm_max_ps(a.v, b.v)};
}
inline M4 operator<(F4 a, F4 b) {
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline M4 operator>(F4 a, F4 b) {
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline M4 operator<=(F4 a, F4 b) {
    return {_mm_cmple_ps(a.v, b.v)};
}
inline M4 operator&(M4 a, M4 b) {
    return {_mm_and_ps(a.v, b.v)};
}
inline M4 operator~(M4 a) {
    return {_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))};
}
// `a` where the mask is set, else `b`.
inline F4 select(M4 m, F4 a, F4 b) {
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
inline I4 select(M4 m, I4 a, I4 b) {
    const __m128i mask = _mm_castps_si128(m.v);
    return {_mm_or_si128(_mm_and_si128(mask, a.v), _mm_andnot_si128(mask, b.v))};
}
// One bit per lane, lane 0 lowest.
inline int bits(M4 m) {
    return _mm_movemask_ps(m.v);
}
inline I4 operator+(I4 a, I4 b) {
    return {_mm_add_epi32(a.v, b.v)};
}
// The bits of each float as an unsigned number, and back.
inline I4 bits_of(F4 a) {
    return {_mm_castps_si128(a.v)};
}
inline F4 float_of(I4 a) {
    return {_mm_castsi128_ps(a.v)};
}
// Each lane, taken as an unsigned number, divided by 3 (rounded down): times 2^33 / 3 rounded up,
// shifted back, which is exact for every 32-bit number.
inline I4 third(I4 a) {
    const __m128i magic = _mm_set1_epi32(static_cast<int>(0xaaaaaaabu));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(a.v, magic), 33);
    const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(a.v, 32), magic), 33);
    return {_mm_or_si128(even, _mm_slli_epi64(odd, 32))};
}

#else

struct F4 {
    float v[4];
};
struct I4 {
    std::int32_t v[4];
};
struct M4 {
    bool v[4];
};

template <class T, class Op>
inline T each(const T& a, const T& b, Op op) {
    T r;
    for (int i = 0; i < 4; ++i) r.v[i] = op(a.v[i], b.v[i]);
    return r;
}
template <class Op>
inline M4 compare(const F4& a, const F4& b, Op op) {
    M4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = op(a.v[i], b.v[i]);
    return r;
}

inline F4 splat(float x) {
    return {{x, x, x, x}};
}
inline I4 splat(std::int32_t x) {
    return {{x, x, x, x}};
}
inline F4 load(const float* p) {
    return {{p[0], p[1], p[2], p[3]}};
}
inline I4 load(const std::int32_t* p) {
    return {{p[0], p[1], p[2], p[3]}};
}
inline void store(float* p, F4 a) {
    for (int i = 0; i < 4; ++i) p[i] = a.v[i];
}
inline void store(std::int32_t* p, I4 a) {
    for (int i = 0; i < 4; ++i) p[i] = a.v[i];
}
inline F4 operator+(F4 a, F4 b) {
    return each(a, b, [](float x, float y) { return x + y; });
}
inline F4 operator-(F4 a, F4 b) {
    return each(a, b, [](float x, float y) { return x - y; });
}
inline F4 operator*(F4 a, F4 b) {
    return each(a, b, [](float x, float y) { return x * y; });
}
inline F4 operator/(F4 a, F4 b) {
    return each(a, b, [](float x, float y) { return x / y; });
}
inline F4 operator-(F4 a) {
    return each(a, a, [](float x, float) { return -x; });
}
inline F4 sqrt(F4 a) {
    return each(a, a, [](float x, float) { return std::sqrt(x); });
}
inline F4 max(F4 a, F4 b) {
    return each(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline M4 operator<(F4 a, F4 b) {
    return compare(a, b, [](float x, float y) { return x < y; });
}
inline M4 operator>(F4 a, F4 b) {
    return compare(a, b, [](float x, float y) { return x > y; });
}
inline M4 operator<=(F4 a, F4 b) {
    return compare(a, b, [](float x, float y) { return x <= y; });
}
inline M4 operator&(M4 a, M4 b) {
    return {{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}};
}
inline M4 operator~(M4 a) {
    return {{!a.v[0], !a.v[1], !a.v[2], !a.v[3]}};
}
inline F4 select(M4 m, F4 a, F4 b) {
    F4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = m.v[i] ? a.v[i] : b.v[i];
    return r;
}
inline I4 select(M4 m, I4 a, I4 b) {
    I4 r;
    for (int i = 0; i < 4; ++i) r.v[i] = m.v[i] ? a.v[i] : b.v[i];
    return r;
}
inline int bits(M4 m) {
    return m.v[0] | m.v[1] << 1 | m.v[2] << 2 | m.v[3] << 3;
}
inline I4 operator+(I4 a, I4 b) {
    I4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) +
                                           static_cast<std::uint32_t>(b.v[i]));
    return r;
}
inline I4 bits_of(F4 a) {
    I4 r;
    std::memcpy(r.v, a.v, sizeof r.v);
    return r;
}
inline F4 float_of(I4 a) {
    F4 r;
    std::memcpy(r.v, a.v, sizeof r.v);
    return r;
}
inline I4 third(I4 a) {
    I4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v[i]) / 3);
    return r;
}

#endif

// A float beside four lanes stands for itself in each, and a choice between two floats is made
// as between two sets of lanes: a formula written once serves one float and four.
inline F4 operator+(F4 a, float b) {
    return a + splat(b);
}
inline F4 operator-(F4 a, float b) {
    return a - splat(b);
}
inline F4 operator*(float a, F4 b) {
    return splat(a) * b;
}
inline F4 operator*(F4 a, float b) {
    return a * splat(b);
}
inline F4 operator/(F4 a, float b) {
    return a / splat(b);
}
inline M4 operator>(F4 a, float b) {
    return a > splat(b);
}
inline float select(bool m, float a, float b) {
    return m ? a : b;
}

} // namespace brix::lanes
