#include "pc/card/gf1_wide_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/card/gf1_card.h"
#include "pc/card/gf1_gains.h"
#include "pc/card/gf1_model.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc::gf1 {

#if defined(__x86_64__)

namespace {

#define WIDE __attribute__((target("avx2")))

// 16-bit values sit at the even address at or below the position; the odd byte is half a value.
template <bool Sixteen>
constexpr std::int64_t value_address(std::int64_t position) {
    std::int64_t address = position >> fraction_bits;
    return Sixteen ? address & ~std::int64_t{1} : address;
}

// Four bytes at a value's address: the value and the next one, 8-bit or 16-bit.
template <bool Sixteen>
inline int four_bytes(const std::uint8_t* memory, std::int64_t position) {
    int v;
    std::memcpy(&v, memory + value_address<Sixteen>(position), sizeof v);
    return v;
}

// Eight frames' 32.32 positions, four to a vector, moved on eight frames at a time.
struct Positions {
    __m256i low, high, advance;
    WIDE Positions(std::int64_t position, std::int64_t step) {
        const __m256i lanes = _mm256_setr_epi64x(0, step, 2 * step, 3 * step);
        low = _mm256_add_epi64(_mm256_set1_epi64x(position), lanes);
        high = _mm256_add_epi64(_mm256_set1_epi64x(position + 4 * step), lanes);
        advance = _mm256_set1_epi64x(8 * step);
    }
    // Bits `shift` to `shift` + 31 of each of the eight positions.
    template <int shift>
    WIDE __m256i bits() const {
        const __m256i low_dwords = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
        __m256i a = _mm256_permutevar8x32_epi32(_mm256_srli_epi64(low, shift), low_dwords);
        __m256i b = _mm256_permutevar8x32_epi32(_mm256_srli_epi64(high, shift), low_dwords);
        return _mm256_permute2x128_si256(a, b, 0x20);
    }
    WIDE void next() {
        low = _mm256_add_epi64(low, advance);
        high = _mm256_add_epi64(high, advance);
    }
};

// The four bytes at each of eight frames' values. (Scalar loads beat both the gather
// instructions and a 16-byte window with a byte shuffle on the processors measured.)
template <bool Sixteen>
WIDE __m256i fetch(const std::uint8_t* memory, std::int64_t p, std::int64_t step) {
    return _mm256_setr_epi32(
        four_bytes<Sixteen>(memory, p), four_bytes<Sixteen>(memory, p + step),
        four_bytes<Sixteen>(memory, p + 2 * step), four_bytes<Sixteen>(memory, p + 3 * step),
        four_bytes<Sixteen>(memory, p + 4 * step), four_bytes<Sixteen>(memory, p + 5 * step),
        four_bytes<Sixteen>(memory, p + 6 * step), four_bytes<Sixteen>(memory, p + 7 * step));
}

// How a run's frames find their gains: one for the whole run (steady volume), or each its own from
// the level of a ramp's stretch, looked up one by one, or, where the stretch's levels move by a
// level or less a frame, from the eight table entries next to the first frame's.
enum class Gains { steady, looked_up, nearby };

// The gains of eight levels (exact, or lanes past the run's end), each level's whole part held
// inside the table: table[volume_index(level)], as the portable loop finds it.
WIDE __m256 looked_up_gains(__m256d low, __m256d high, const float* table) {
    __m256i index = _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
    // Levels below 0 convert to a negative number (or the integer indefinite, also negative).
    index =
        _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), _mm256_set1_epi32(4095));
    return _mm256_i32gather_ps(table, index, 4);
}

// The same for levels inside 1..4095 that span less than eight entries of the table (a stretch
// that moves a level a frame or less): the eight entries from the lowest are read at once and
// each frame takes its own. Lanes past the run's end take any of the eight.
WIDE __m256 nearby_gains(__m256d low, __m256d high, bool falling, const float* table) {
    const __m256i index = _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
    const int first = _mm256_cvtsi256_si32(index);
    const int lowest = std::clamp(falling ? first - 7 : first, 0, 4096 - 8);
    const __m256 entries = _mm256_loadu_ps(table + lowest);
    return _mm256_permutevar8x32_ps(entries, _mm256_sub_epi32(index, _mm256_set1_epi32(lowest)));
}

// The levels of a ramp's stretch, level + k x unit_step, eight frames at a time.
struct Levels {
    __m256d low, high, advance;
    WIDE Levels(double level, double unit_step) {
        const __m256d base = _mm256_set1_pd(level), step = _mm256_set1_pd(unit_step);
        low = _mm256_add_pd(base, _mm256_mul_pd(_mm256_setr_pd(0, 1, 2, 3), step));
        high = _mm256_add_pd(base, _mm256_mul_pd(_mm256_setr_pd(4, 5, 6, 7), step));
        advance = _mm256_mul_pd(_mm256_set1_pd(8.0), step);
    }
    // Exact while the levels stay in the stretch: whole multiples of its binade's unit, there.
    WIDE void next() {
        low = _mm256_add_pd(low, advance);
        high = _mm256_add_pd(high, advance);
    }
};

// With a ramp's stretch (not Gains::steady), each frame's value is scaled by its level's gain from
// the volume table before the pan's.
template <bool Sixteen, Gains Kind>
WIDE void mix_wide(const std::uint8_t* memory, std::int64_t position, std::int64_t step, float* out,
                   std::size_t frames, double level, double unit_step, const float* table,
                   float left, float right) {
    const std::size_t groups = (frames + 7) / 8;
    // The loads take their addresses from the scalar position (faster than taking them out of the
    // vectors); the fractions come from the vectors.
    Positions lanes(position, step);
    Levels levels(level, unit_step);
    const bool falling = unit_step < 0;
    const __m256 fraction_scale = _mm256_set1_ps(interpolation_scale);
    const __m256 left_gain = _mm256_set1_ps(left);
    const __m256 right_gain = _mm256_set1_ps(right);
    std::int64_t p = position;

    for (std::size_t g = 0; g < groups; ++g, p += 8 * step, lanes.next()) {
        __m256i raw = fetch<Sixteen>(memory, p, step);
        __m256 s0, s1;
        if constexpr (Sixteen) {
            s0 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 16));
            s1 = _mm256_cvtepi32_ps(_mm256_srai_epi32(raw, 16));
        } else {
            s0 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(raw, 24), 24));
            s1 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(raw, 16), 24));
        }
        // The 32-bit fraction: a 16-bit value spans two bytes, so there it is bits 1 to 32.
        __m256i fraction = lanes.bits < Sixteen ? 1 : 0 > ();
        __m256 f =
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, interpolation_drop_bits)),
                          fraction_scale);
        __m256 value = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_sub_ps(s1, s0), f));
        if constexpr (Kind == Gains::looked_up) {
            value = _mm256_mul_ps(value, looked_up_gains(levels.low, levels.high, table));
            levels.next();
        } else if constexpr (Kind == Gains::nearby) {
            value = _mm256_mul_ps(value, nearby_gains(levels.low, levels.high, falling, table));
            levels.next();
        }
        __m256 l = _mm256_mul_ps(value, left_gain);
        __m256 r = _mm256_mul_ps(value, right_gain);
        // Interleave to left, right pairs: frames 0,1 and 4,5, then 2,3 and 6,7.
        __m256 pairs_a = _mm256_unpacklo_ps(l, r);
        __m256 pairs_b = _mm256_unpackhi_ps(l, r);
        __m256 first = _mm256_permute2f128_ps(pairs_a, pairs_b, 0x20);
        __m256 second = _mm256_permute2f128_ps(pairs_a, pairs_b, 0x31);
        float* o = out + 16 * g;
        const std::size_t left_over = frames - 8 * g;
        if (left_over >= 8) {
            _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), first));
            _mm256_storeu_ps(o + 8, _mm256_add_ps(_mm256_loadu_ps(o + 8), second));
        } else {
            // The run's last frames: only their floats are read and written.
            const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            const int floats = static_cast<int>(2 * left_over);
            __m256i mask_first = _mm256_cmpgt_epi32(_mm256_set1_epi32(floats), lane);
            __m256i mask_second = _mm256_cmpgt_epi32(_mm256_set1_epi32(floats - 8), lane);
            _mm256_maskstore_ps(o, mask_first,
                                _mm256_add_ps(_mm256_maskload_ps(o, mask_first), first));
            _mm256_maskstore_ps(o + 8, mask_second,
                                _mm256_add_ps(_mm256_maskload_ps(o + 8, mask_second), second));
        }
    }
}

#undef WIDE

} // namespace

namespace {

// A run moves one way, so its first frame and the last of its last group of eight bound all the
// addresses it reads; the portable loop, which wraps every address into memory, takes any run
// that leaves it.
bool inside_memory(std::int64_t position, std::int64_t step, std::size_t frames) {
    const std::size_t lanes = (frames + 7) / 8 * 8;
    const std::int64_t last = position + static_cast<std::int64_t>(lanes - 1) * step;
    constexpr auto memory_size = static_cast<std::int64_t>(Gf1Card::memory_size);
    auto inside = [](std::int64_t p) { return p >= 0 && (p >> fraction_bits) < memory_size; };
    return inside(position) && inside(last);
}

bool wide_unit() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// mix_wide for the sample width, which only the voice's control tells.
template <Gains Kind>
void mix_wide_for(bool sixteen_bit, const std::uint8_t* memory, std::int64_t position,
                  std::int64_t step, float* out, std::size_t frames, double level, double unit_step,
                  const float* table, float left, float right) {
    if (sixteen_bit) {
        mix_wide<true, Kind>(memory, position, step, out, frames, level, unit_step, table, left,
                             right);
    } else {
        mix_wide<false, Kind>(memory, position, step, out, frames, level, unit_step, table, left,
                              right);
    }
}

} // namespace

std::size_t mix_steady_wide(const std::uint8_t* memory, std::int64_t& position, std::int64_t step,
                            float* out, std::size_t frames, float left, float right,
                            bool sixteen_bit) {
    if (!wide_unit() || frames == 0 || !inside_memory(position, step, frames)) return 0;
    mix_wide_for<Gains::steady>(sixteen_bit, memory, position, step, out, frames, 0.0, 0.0, nullptr,
                                left, right);
    position += static_cast<std::int64_t>(frames) * step;
    return frames;
}

std::size_t mix_ramping_wide(const std::uint8_t* memory, std::int64_t& position, std::int64_t step,
                             float* out, std::size_t frames, double& level, double increment,
                             RampStretch& stretch, std::size_t ahead, float left, float right,
                             bool sixteen_bit) {
    // A stretch's last group of eight reads up to seven frames past it.
    if (!wide_unit() || frames == 0 || !inside_memory(position, step, frames + 7)) return 0;
    // Stretches are found as long as their binade lets them be, up to where the ramp ends: the
    // runs after this one go on with them.
    const std::size_t longest = std::clamp(ahead, frames, std::size_t{1} << 19);
    const float* table = volume_gains().data();
    for (std::size_t done = 0; done < frames;) {
        if (stretch.frames == 0) stretch = ramp_stretch(level, increment, longest - done);
        const std::size_t n = std::min(stretch.frames, frames - done);
        const std::int64_t p = position + static_cast<std::int64_t>(done) * step;
        float* o = out + 2 * done;
        const double unit_step = stretch.unit_step;
        if (stretch.inside && std::fabs(unit_step) <= 1.0) {
            mix_wide_for<Gains::nearby>(sixteen_bit, memory, p, step, o, n, level, unit_step, table,
                                        left, right);
        } else {
            mix_wide_for<Gains::looked_up>(sixteen_bit, memory, p, step, o, n, level, unit_step,
                                           table, left, right);
        }
        // Inside the stretch the level is exact; at its end, what the chain of additions makes.
        level = n == stretch.frames ? stretch.after : level + double(n) * unit_step;
        stretch.frames -= n;
        done += n;
    }
    position += static_cast<std::int64_t>(frames) * step;
    return frames;
}

#else

std::size_t mix_steady_wide(const std::uint8_t*, std::int64_t&, std::int64_t, float*, std::size_t,
                            float, float, bool) {
    return 0;
}

std::size_t mix_ramping_wide(const std::uint8_t*, std::int64_t&, std::int64_t, float*, std::size_t,
                             double&, double, RampStretch&, std::size_t, float, float, bool) {
    return 0;
}

#endif

} // namespace pc::gf1
