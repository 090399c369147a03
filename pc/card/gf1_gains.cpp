#include "pc/card/gf1_gains.h"

#include <cmath>

#include "pc/card/gf1_wide_mix.h"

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

// Within one binade of doubles (from a power of two up to the next) the levels are whole multiples
// of the binade's unit u, so each addition adds the increment rounded to a multiple of u (unless
// the increment lies exactly halfway between two, where the rounding depends on the level): the
// k-th level is the first plus k such steps, which needs no chain of additions. Near a binade's
// edges, below a level of 1 and at halfway increments the frames are added one by one.
void ramp_gains(double& level, double increment, float* gain, std::size_t m) {
    const auto& gains = volume_gains();
    std::size_t i = 0;
    while (i < m) {
        std::size_t run = 0;
        double unit_step = 0.0;
        if (level >= 1.0 && level < 4096.0) {
            int exponent = 0;
            std::frexp(level, &exponent); // the binade [2^(exponent-1), 2^exponent)
            const double low = std::ldexp(1.0, exponent - 1), high = 2 * low;
            const double unit = std::ldexp(1.0, exponent - 53);
            const double units = increment / unit; // exact: the unit is a power of two
            const double whole = std::nearbyint(units);
            if (std::fabs(units - whole) != 0.5) {
                unit_step = whole * unit;
                // Steps that surely keep every level inside the binade, two to spare.
                const double room = unit_step > 0   ? (high - level) / unit_step
                                    : unit_step < 0 ? (level - low) / -unit_step
                                                    : double(m);
                run = static_cast<std::size_t>(
                    std::clamp(std::floor(room) - 2.0, 0.0, double(m - i)));
            }
        }
        if (run == 0) {
            gain[i++] = gains[volume_index(level)];
            level += increment;
            continue;
        }
        for (std::size_t k = ramp_run_gains_wide(level, unit_step, gains.data(), gain + i, run);
             k < run; ++k)
            gain[i + k] = gains[volume_index(level + double(k) * unit_step)];
        level += double(run) * unit_step;
        i += run;
    }
}

} // namespace pc::gf1
