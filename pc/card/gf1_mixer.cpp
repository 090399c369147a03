// How the card sounds: every active voice read from card memory with linear interpolation, scaled
// by its logarithmic volume and its pan position, summed straight at the output rate.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#if defined(__SSE__)
#include <immintrin.h>
#endif

#include "pc/card/gf1_card.h"
#include "pc/card/gf1_gains.h"
#include "pc/card/gf1_model.h"
#include "pc/card/gf1_voice.h"
#include "pc/card/gf1_wide_mix.h"

namespace pc {

namespace gf1 {

namespace {

// Constant power: position 8, where the driver puts its centre (panning 32 of 0..64), sends
// 0.707 to each side; 0 and 15 are hard left and right.
struct PanGains {
    std::array<float, 16> left, right;
};
const PanGains& pan_gains() {
    static const PanGains table = [] {
        PanGains t{};
        for (int p = 0; p < 16; ++p) {
            double eighths = p <= 8 ? p / 8.0 : 1.0 + (p - 8) / 7.0; // of a quarter turn, halved
            double angle = eighths * std::numbers::pi / 4;
            t.left[static_cast<std::size_t>(p)] = static_cast<float>(std::cos(angle));
            t.right[static_cast<std::size_t>(p)] = static_cast<float>(std::sin(angle));
        }
        t.left[15] = 0.0f;
        return t;
    }();
    return table;
}

constexpr std::int64_t address_mask = Gf1Card::memory_size - 1;
static_assert(std::endian::native == std::endian::little, "sample pairs are read little-endian");
inline float fraction_of(std::uint32_t fraction) {
    return static_cast<float>(static_cast<std::int32_t>(fraction >> interpolation_drop_bits)) *
           interpolation_scale;
}

// One sample value at a position, interpolated with the next one (8-bit data).
struct Eight {
    static constexpr bool sixteen_bit = false;
    static constexpr float full_scale = 128.0f;
    using Raw = std::uint16_t; // the value and the next one
    static Raw fetch(const std::uint8_t* memory, std::int64_t position) {
        Raw pair;
        std::memcpy(&pair, memory + ((position >> fraction_bits) & address_mask), sizeof pair);
        return pair;
    }
    static std::uint32_t fraction(std::int64_t position) {
        return static_cast<std::uint32_t>(position);
    }
    static float interpolate(Raw pair, std::uint32_t fraction) {
        float s0 = static_cast<std::int8_t>(pair & 0xFF);
        float s1 = static_cast<std::int8_t>(pair >> 8);
        return s0 + (s1 - s0) * fraction_of(fraction);
    }
    static float at(const std::uint8_t* memory, std::int64_t position) {
        return interpolate(fetch(memory, position), fraction(position));
    }
};

// 16-bit little-endian data at byte addresses: a sample value is the pair at the even address at
// or below the position, and the odd byte of the address counts as half a sample.
struct Sixteen {
    static constexpr bool sixteen_bit = true;
    static constexpr float full_scale = 32768.0f;
    using Raw = std::uint32_t; // the value and the next one
    static Raw fetch(const std::uint8_t* memory, std::int64_t position) {
        Raw pairs;
        std::int64_t a = (position >> fraction_bits) & address_mask & ~std::int64_t{1};
        std::memcpy(&pairs, memory + a, sizeof pairs);
        return pairs;
    }
    static std::uint32_t fraction(std::int64_t position) {
        return static_cast<std::uint32_t>((position & ((one_byte << 1) - 1)) >> 1);
    }
    static float interpolate(Raw pairs, std::uint32_t fraction) {
        float s0 = static_cast<std::int16_t>(pairs & 0xFFFF);
        float s1 = static_cast<std::int16_t>(pairs >> 16);
        return s0 + (s1 - s0) * fraction_of(fraction);
    }
    static float at(const std::uint8_t* memory, std::int64_t position) {
        return interpolate(fetch(memory, position), fraction(position));
    }
};

// Steady volume: where the processor has a wide vector unit, the run is mixed there. Otherwise
// the values are fetched one frame at a time (each from its own address), then interpolated,
// scaled and added to both sides a block at a time, which the compiler vectorises.
template <class Data>
void mix_steady(const std::uint8_t* memory, Wave& w, float* out, std::size_t n, float left,
                float right) {
    if (mix_steady_wide(memory, w.position, w.step, out, n, left, right, Data::sixteen_bit) != 0)
        return;
    constexpr std::size_t block = 256;
    typename Data::Raw raw[block];
    std::uint32_t fraction[block];
    std::int64_t position = w.position;
    const std::int64_t step = w.step;
    for (std::size_t done = 0; done < n; done += block) {
        const std::size_t m = std::min(block, n - done);
        for (std::size_t i = 0; i < m; ++i) {
            raw[i] = Data::fetch(memory, position);
            fraction[i] = Data::fraction(position);
            position += step;
        }
        float* o = out + 2 * done;
        for (std::size_t i = 0; i < m; ++i) {
            float value = Data::interpolate(raw[i], fraction[i]);
            o[2 * i] += value * left;
            o[2 * i + 1] += value * right;
        }
    }
    w.position = position;
}

// Ramping volume: in the wide loop where the processor has one, which finds each frame's gain from
// the moving level as it mixes; else each frame's gain is found a block at a time and the block
// mixed frame by frame.
template <class Data>
void mix_ramping(const std::uint8_t* memory, Wave& w, Ramp& r, RampStretch& stretch,
                 std::size_t ahead, float* out, std::size_t n, float left, float right) {
    if (mix_ramping_wide(memory, w.position, w.step, out, n, r.level, r.increment, stretch, ahead,
                         left, right, Data::sixteen_bit) != 0)
        return;
    stretch.frames = 0;
    constexpr std::size_t block = 256;
    float gain[block];
    std::int64_t position = w.position;
    const std::int64_t step = w.step;
    double level = r.level;
    for (std::size_t done = 0; done < n; done += block) {
        const std::size_t m = std::min(block, n - done);
        ramp_gains(level, r.increment, gain, m);
        float* o = out + 2 * done;
        for (std::size_t i = 0; i < m; ++i) {
            float value = Data::at(memory, position) * gain[i];
            o[2 * i] += value * left;
            o[2 * i + 1] += value * right;
            position += step;
        }
    }
    w.position = position;
    r.level = level;
}

struct Mix {
    const std::uint8_t* memory;
    Pace pace;
    bool audible;
};

// A voice whose volume stands still: one gain for the whole call, runs that end where the wave
// leaves its loop range.
template <class Data>
[[gnu::always_inline]] inline void play_steady(Wave& wave, const Ramp& ramp, float* out,
                                               std::size_t frames, const Mix& mix, float left,
                                               float right) {
    const float gain = volume_gains()[volume_index(ramp.level)];
    const bool heard = mix.audible && gain > 0.0f;
    std::size_t done = 0;
    while (done < frames && wave.running()) {
        if (!wave.in_range()) {
            wave.cross_boundary(false);
            continue;
        }
        const std::size_t n = wave.frames_in_range(frames - done);
        if (heard) {
            mix_steady<Data>(mix.memory, wave, out + 2 * done, n, left * gain, right * gain);
        } else {
            wave.position += wave.step * static_cast<std::int64_t>(n);
        }
        done += n;
    }
}

// A voice whose volume ramps: runs end where the wave leaves its range and where the ramp reaches
// its limit; it may stop there, and the rest of the call is played steady.
template <class Data>
[[gnu::noinline]] void play_ramping(Wave& wave, Ramp& ramp, float* out, std::size_t frames,
                                    const Mix& mix, float left, float right) {
    std::size_t done = 0;
    // Frames the wave still plays before it leaves its range, when a ramp's limit cut the run
    // short: the wave then need not be looked at again.
    std::size_t wave_frames = 0;
    // While the ramp runs: the frames it had before its limit when last worked out, less those
    // played since (0 when not known). The chain of additions that moves the level can leave it
    // a frame short of that count but never more, so while the count exceeds a run by more than
    // one the ramp surely goes through the run. And the ramp's stretch that the last run ended in.
    std::size_t ramp_frames = 0;
    RampStretch stretch{};
    while (done < frames) {
        if (!wave.running()) {
            ramp.advance(frames - done);
            break;
        }
        if (!ramp.running()) {
            play_steady<Data>(wave, ramp, out + 2 * done, frames - done, mix, left, right);
            return;
        }
        if (wave_frames == 0 && !wave.in_range()) {
            wave.cross_boundary(false);
            continue;
        }
        if (!ramp.in_range()) {
            ramp.cross_limit();
            ramp_frames = 0;
            stretch.frames = 0;
            continue;
        }
        const std::size_t in_range =
            wave_frames != 0 ? wave_frames : wave.frames_in_range(frames - done);
        std::size_t n = in_range;
        if (ramp_frames <= n + 1) {
            ramp_frames = ramp.frames_in_range(std::numeric_limits<std::size_t>::max());
            n = std::min(n, ramp_frames);
        }
        if (mix.audible) {
            // (The ramp may take a frame more than counted.)
            const std::size_t ahead = ramp_frames < n + 1 ? n + 1 : ramp_frames + 1;
            mix_ramping<Data>(mix.memory, wave, ramp, stretch, ahead, out + 2 * done, n, left,
                              right);
        } else {
            wave.position += wave.step * static_cast<std::int64_t>(n);
            ramp.level += ramp.increment * double(n);
            stretch.frames = 0;
        }
        ramp_frames -= n;
        wave_frames = in_range - n;
        done += n;
    }
    if (ramp.running() && !ramp.in_range()) ramp.cross_limit();
}

template <class Data>
void play_voice(Voice& v, float* out, std::size_t frames, const Mix& mix) {
    Ramp ramp = ramp_of(v, mix.pace);
    Wave wave = wave_of(v, mix.pace);
    if (wave.running()) {
        if (v.position_placed && !wave.in_range()) wave.cross_boundary(true);
        v.position_placed = false;
    }

    const auto& pans = pan_gains();
    float scale = Gf1Card::output_gain / Data::full_scale;
    float left = pans.left[v.pan & 15] * scale;
    float right = pans.right[v.pan & 15] * scale;
    if (ramp.running()) {
        play_ramping<Data>(wave, ramp, out, frames, mix, left, right);
    } else {
        play_steady<Data>(wave, ramp, out, frames, mix, left, right);
    }
    // A run that ended exactly on a boundary settles there, so the registers read back in range.
    if (wave.running() && !wave.in_range()) wave.cross_boundary(false);
    store(wave, v);
    store(ramp, v);
}

// Every value into -1..1, four at a time where the processor can (every x86-64 one).
void clip(float* values, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE__)
    const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(values + i, _mm_min_ps(_mm_max_ps(_mm_loadu_ps(values + i), low), high));
#endif
    for (; i < n; ++i) values[i] = std::clamp(values[i], -1.0f, 1.0f);
}

} // namespace

} // namespace gf1

void Gf1Card::render(float* out, std::size_t frames, unsigned rate) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (rate == 0) return;
    gf1::Model& m = *model_;
    int active = m.active_voices();
    gf1::Mix mix{m.memory.data(), gf1::pace_for(active, rate), output_enabled()};
    for (int i = 0; i < active; ++i) {
        gf1::Voice& v = m.voices[static_cast<std::size_t>(i)];
        if (v.control & gf1::sixteen_bit) {
            gf1::play_voice<gf1::Sixteen>(v, out, frames, mix);
        } else {
            gf1::play_voice<gf1::Eight>(v, out, frames, mix);
        }
    }
    if (!mix.audible) return;
    gf1::clip(out, 2 * frames);
}

} // namespace pc
