// A ramp's gains found without a chain of additions against the chain itself: the same gains and
// the same level after them, to the bit, for rising and falling ramps of every speed the card
// has, ramps that cross powers of two, start below a level of 1, and increments that lie exactly
// halfway between two units of a binade.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "pc/card/gf1_gains.h"

namespace {

struct Chain {
    std::vector<float> gains;
    double level;
};

Chain frame_by_frame(double level, double increment, std::size_t frames) {
    Chain c{std::vector<float>(frames), level};
    for (std::size_t i = 0; i < frames; ++i) {
        c.gains[i] = pc::gf1::volume_gains()[pc::gf1::volume_index(c.level)];
        c.level += increment;
    }
    return c;
}

void expect_same_as_chain(double level, double increment, std::size_t frames, const char* what) {
    const Chain expected = frame_by_frame(level, increment, frames);
    std::vector<float> gains(frames);
    double moved = level;
    pc::gf1::ramp_gains(moved, increment, gains.data(), frames);
    ASSERT_EQ(moved, expected.level) << what << ": from " << level << " by " << increment;
    for (std::size_t i = 0; i < frames; ++i)
        ASSERT_EQ(gains[i], expected.gains[i]) << what << ": frame " << i;
}

TEST(RampGains, SameAsAddingFrameByFrame) {
    // The card's increments: a step of 1..63 every 1, 8, 64 or 512 card frames, at the pace of
    // 32 voices for a 48 kHz output.
    const double card_frames_per_output_frame = 19.070335698467314 * 1024 * 32 / 32 / 48000;
    for (int bank = 0; bank < 4; ++bank) {
        for (int step : {1, 7, 14, 48, 63}) {
            const double increment = step / std::pow(8.0, bank) * card_frames_per_output_frame;
            expect_same_as_chain(288.0, increment, 3000, "rising from the driver's ramp start");
            expect_same_as_chain(3616.0, -increment, 3000, "falling from full volume");
        }
    }
    const struct {
        const char* what;
        double level, increment;
        std::size_t frames;
    } cases[] = {
        {"across 2048 upwards", 2040.3, 0.37, 100},
        {"across 1024 downwards", 1030.1, -0.41, 100},
        {"from below 1 upwards", 0.25, 0.3, 50},
        {"down through 1 and below 0", 3.0, -0.7, 50},
        {"halfway between two units of [2048, 4096)", 3000.0, std::ldexp(3.0, -42), 40},
        {"halfway, falling", 3001.0, -std::ldexp(1.0, -42), 40},
        {"a step far below a unit", 3000.0, 1e-15, 40},
    };
    for (const auto& c : cases) expect_same_as_chain(c.level, c.increment, c.frames, c.what);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> levels(0.0, 4095.0), increments(-40.0, 40.0);
    for (int i = 0; i < 2000; ++i)
        expect_same_as_chain(levels(random), increments(random), 300, "random");
}

} // namespace
