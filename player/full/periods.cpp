#include "player/full/periods.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "pc/bit_copy.h"
#include "player/replay/effects.h"

namespace korvan::full {

namespace {

// The tracker's note table: 16 entries a semitone, entry 16 x (note - 1) + 16 + the fine-tune in
// sixteenths of a semitone (-16..15), from a semitone below C-0 to just below C-10.
constexpr int table_entries = 12 * 10 * 16 + 16;

std::int32_t table_period(int entry, bool amiga) {
    entry = std::clamp(entry, 0, table_entries - 1);
    if (!amiga) return 7744 - 4 * entry;
    // C-4 of an untuned sample is 1712; each octave halves it.
    static const std::array<std::int32_t, table_entries> amiga_periods = [] {
        std::array<std::int32_t, table_entries> t{};
        for (int e = 0; e < table_entries; ++e) {
            const double octaves = ((e - 16) / 16.0 - 48.0) / 12.0;
            t[e] = static_cast<std::int32_t>(std::lround(1712.0 * std::exp2(-octaves)));
        }
        return t;
    }();
    return amiga_periods[entry];
}

// The fine-tune in sixteenths of a semitone: the low three bits of the sample's byte do not count.
int sixteenths(int finetune) {
    return finetune >> 3;
}

} // namespace

std::int32_t note_period(int note, int finetune, bool amiga) {
    return table_period(16 * (note - 1) + sixteenths(finetune) + 16, amiga);
}

// The tracker finds the semitone by halving the range of notes up to B-7, comparing the period
// with the one half a semitone below each candidate: a period exactly halfway goes to the lower
// note. The result is held below C-8 (the tracker's limit, though its table goes on).
std::int32_t semitones_above(std::int32_t period, int semitones, int finetune, bool amiga) {
    const int tune = sixteenths(finetune) + 16; // 0..31
    int low = 0, high = 8 * 12 * 16;
    for (int i = 0; i < 8; ++i) {
        const int middle = ((low + high) >> 1) & ~15;
        if (period >= table_period(std::max(0, middle + tune - 8), amiga))
            high = middle;
        else
            low = middle;
    }
    int entry = low + tune + 16 * semitones;
    if (entry >= 8 * 12 * 16 + 15 - 1) entry = 8 * 12 * 16 + 16 - 1;
    return table_period(entry, amiga);
}

namespace {

// 8363 Hz x 2^((4608 - period) / 768), as the tracker works it out: the distance below 9216
// (12 x 768, 16-bit) in whole 768ths and the rest, the whole part a shift to the right of 14
// less it. Below period 1 and above 9216 the distance wraps round and the shift with it (only
// its low five bits count), so such periods jump about in pitch (kept as the tracker has it).
// `steps` holds 8363 x 256 x 2^(i / 768) (linear_steps), or those divided by a unit.
double linear_frequency(std::uint32_t p, const std::array<double, 768>& steps) {
    const std::uint32_t distance = (9216 - p) & 0xFFFF;
    const int shift = static_cast<int>(14 - distance / 768) & 31;
    // 2^-shift, exactly: the product is what ldexp makes of it, without a call.
    return steps[distance % 768] * pc::bit_copy<double>(std::uint64_t(1023 - shift) << 52);
}

std::array<double, 768> linear_steps() {
    std::array<double, 768> t{};
    for (int i = 0; i < 768; ++i) t[i] = 8363.0 * 256.0 * std::exp2(i / 768.0);
    return t;
}

} // namespace

double period_hz(std::int32_t period, bool amiga) {
    // Periods are 16-bit; 0 means no sound.
    const auto p = static_cast<std::uint32_t>(period) & 0xFFFF;
    if (p == 0) return 0.0;
    if (amiga) return 8363.0 * 1712.0 / p;
    static const std::array<double, 768> steps = linear_steps();
    return linear_frequency(p, steps);
}

// A power of two scales a quotient exactly, so dividing each entry of the table once gives the
// same values as dividing period_hz's.
double period_controls(std::int32_t period, bool amiga) {
    const auto p = static_cast<std::uint32_t>(period) & 0xFFFF;
    if (p == 0 || amiga) return period_hz(period, amiga) / hz_per_control;
    static const std::array<double, 768> steps = [] {
        std::array<double, 768> t = linear_steps();
        for (double& step : t) step /= hz_per_control;
        return t;
    }();
    return linear_frequency(p, steps);
}

int half_sine(int step) {
    return VibratoTable[step & 31];
}

int auto_vibrato_sine(std::uint8_t position) {
    static const std::array<std::int8_t, 256> table = [] {
        std::array<std::int8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<std::int8_t>(
                std::lround(-64.0 * std::sin(2.0 * std::numbers::pi * i / 256.0)));
        return t;
    }();
    return table[position];
}

} // namespace korvan::full
