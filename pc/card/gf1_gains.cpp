#include "pc/card/gf1_gains.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "pc/bit_copy.h"

namespace pc::gf1 {

const std::array<float, 4096>& volume_gains() {
    static const std::array<float, 4096> table = [] {
        std::array<float, 4096> t{};
        for (int level = 1; level < 4096; ++level) {
            t[static_cast<std::size_t>(level)] =
                static_cast<float>(std::exp2((level - 4095) / 256.0));
        }
        return t;
    }();
    return table;
}

namespace {

// A level of [1, 4096) in its binade of doubles, [2^e, 2^(e+1)): its value as a whole number of
// the binade's units (2^52 to 2^53 of them) and the unit, read from the double's bits.
struct Binade {
    std::int64_t units;
    double unit;
    double per_unit; // 1 / unit
};
constexpr std::int64_t binade_low = std::int64_t{1} << 52, binade_high = std::int64_t{1} << 53;

Binade binade_of(double level) {
    const auto bits = pc::bit_copy<std::uint64_t>(level);
    const auto biased = bits >> 52; // the sign bit is clear
    return {static_cast<std::int64_t>(bits & (binade_low - 1)) | binade_low,
            pc::bit_copy<double>((biased - 52) << 52),
            pc::bit_copy<double>((2 * 1023 + 52 - biased) << 52)};
}

// x rounded to the nearest whole number, halfway to the even one (as nearbyint rounds), without a
// call: adding and taking away 2^52 leaves no fraction to a number below it.
double nearest_even(double x) {
    constexpr double whole_from = 4503599627370496.0; // 2^52: every double from here is whole
    if (!(std::fabs(x) < whole_from)) return x;
    const double shift = std::copysign(whole_from, x);
    return (x + shift) - shift;
}

// Frames from a level of `units` by `steps` a frame before the level leaves its binade; at least
// `limit` when it stays inside for that many (found without a division where it surely does).
std::int64_t frames_in_binade(std::int64_t units, std::int64_t steps, std::size_t limit) {
    constexpr std::int64_t small = std::int64_t{1} << 40;
    if (steps > -small && steps < small && limit < (std::size_t{1} << 20)) {
        const std::int64_t last = units + static_cast<std::int64_t>(limit) * steps;
        if (last >= binade_low && last < binade_high) return static_cast<std::int64_t>(limit) + 1;
    }
    if (steps > 0) return (binade_high - units + steps - 1) / steps;
    if (steps < 0) return (units - binade_low) / -steps + 1;
    return std::numeric_limits<std::int64_t>::max();
}

} // namespace

// Within one binade of doubles (from a power of two up to the next) the levels are whole multiples
// of the binade's unit u, so each addition adds the increment rounded to a multiple of u (unless
// the increment lies exactly halfway between two, where the rounding depends on the level): the
// k-th level is the first plus k such steps, up to the frame that leaves the binade, which is one
// addition again. Below a level of 1 and at halfway increments a stretch is one frame.
RampStretch ramp_stretch(double level, double increment, std::size_t limit) {
    if (level >= 1.0 && level < 4096.0) {
        const Binade b = binade_of(level);
        const double steps = increment * b.per_unit; // exact: the unit is a power of two
        const double whole = nearest_even(steps);
        if (std::fabs(steps - whole) != 0.5) {
            const std::int64_t inside =
                frames_in_binade(b.units, static_cast<std::int64_t>(whole), limit);
            const double unit_step = whole * b.unit;
            if (std::cmp_less(limit, inside))
                return {limit, unit_step, level + double(limit) * unit_step, true};
            const auto frames = static_cast<std::size_t>(inside);
            return {frames, unit_step, (level + double(frames - 1) * unit_step) + increment, true};
        }
    }
    return {1, 0.0, level + increment, false};
}

void ramp_gains(double& level, double increment, float* gain, std::size_t m) {
    const auto& gains = volume_gains();
    for (std::size_t i = 0; i < m;) {
        const RampStretch s = ramp_stretch(level, increment, m - i);
        for (std::size_t k = 0; k < s.frames; ++k)
            gain[i + k] = gains[volume_index(level + double(k) * s.unit_step)];
        level = s.after;
        i += s.frames;
    }
}

} // namespace pc::gf1
