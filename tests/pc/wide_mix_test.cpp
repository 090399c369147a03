// The vector mixing loops (steady and ramping volume) against a frame-by-frame reading of the same
// samples: the same values to the bit, for both sample widths, both directions, slow and fast
// steps, runs that end inside a group of eight, and ramps mixed in runs one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "pc/card/gf1_card.h"
#include "pc/card/gf1_gains.h"
#include "pc/card/gf1_wide_mix.h"

namespace {

constexpr std::int64_t one = std::int64_t{1} << 32; // a byte in 32.32 positions

// Card memory of random bytes, with the zero guard behind it that the card keeps.
const std::vector<std::uint8_t>& memory() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> m(pc::Gf1Card::memory_size + 8, 0);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < pc::Gf1Card::memory_size; ++i)
            m[i] = static_cast<std::uint8_t>(random());
        return m;
    }();
    return bytes;
}

// Frame by frame: the value at the position and the next one, linearly between them.
float value_at(std::int64_t position, bool sixteen_bit) {
    const std::uint8_t* m = memory().data();
    std::int64_t address = position >> 32;
    float s0, s1;
    std::uint32_t fraction;
    if (sixteen_bit) {
        address &= ~std::int64_t{1};
        std::int16_t pair[2];
        std::memcpy(pair, m + address, sizeof pair);
        s0 = pair[0];
        s1 = pair[1];
        fraction = static_cast<std::uint32_t>((position & (2 * one - 1)) >> 1);
    } else {
        s0 = static_cast<std::int8_t>(m[address]);
        s1 = static_cast<std::int8_t>(m[address + 1]);
        fraction = static_cast<std::uint32_t>(position);
    }
    float f = static_cast<float>(static_cast<std::int32_t>(fraction >> 9)) / 8388608.0f;
    return s0 + (s1 - s0) * f;
}

TEST(WideMix, MatchesTheFrameByFrameReading) {
    struct Case {
        const char* what;
        bool sixteen_bit;
        std::int64_t start;
        std::int64_t step;
    };
    const Case cases[] = {
        {"8-bit, slower than the output", false, 1000 * one + 12345, one / 3 + 17},
        {"8-bit, faster than the output", false, 5000 * one, 2 * one + one / 7},
        {"8-bit, backwards", false, 90000 * one + one / 2, -(one * 3 / 4)},
        {"16-bit, slower than the output", true, 2001 * one + 999, one / 2 + 5},
        {"16-bit, odd byte positions", true, 4097 * one + one / 2, 3 * one + 1},
        {"16-bit, backwards", true, 80001 * one, -(one + one / 5)},
        // Steps near two bytes a frame, forwards and back.
        {"8-bit, two bytes a frame", false, 7000 * one + 3, 2 * one},
        {"8-bit, a little over two bytes a frame", false, 7000 * one + 3, 2 * one + 1},
        {"8-bit, two bytes a frame backwards", false, 9000 * one + one / 2, -2 * one},
        {"16-bit, 11/7 bytes a frame", true, 6001 * one + 77, 11 * one / 7},
        {"16-bit, 11/7 bytes a frame backwards", true, 60001 * one + 77, -(11 * one / 7)},
        {"16-bit, a little over 11/7 bytes a frame", true, 6001 * one, 11 * one / 7 + 1},
        {"16-bit, two bytes a frame", true, 6001 * one, 2 * one},
        {"8-bit, 16/7 bytes a frame", false, 7001 * one, 16 * one / 7},
    };
    // Ramps (level, increment a frame): falling and rising across powers of two, from below a
    // level of 1, slow ones (a level a frame or less) near both ends of the table, and an
    // increment halfway between two units of [2048, 4096).
    const struct {
        double level, increment;
    } ramps[] = {{0.0, 0.0},
                 {3000.0, -7.3},
                 {100.25, 19.5},
                 {0.2, 0.31},
                 {4000.0, 0.0123},
                 {4090.5, 0.6},
                 {7.5, -0.9},
                 {40.0, -0.37},
                 {3000.25, -0.99},
                 {100.0, 0.99},
                 {2000.5, std::ldexp(3.0, -42)}};
    for (bool ramping : {false, true}) {
        for (const auto& ramp : ramps) {
            if (!ramping && ramp.increment != 0.0) continue;
            for (std::size_t frames : {203u, 5u, 16u}) {
                for (const Case& c : cases) {
                    // Frames past the run stay as they were.
                    std::vector<float> out(2 * frames + 16, 0.25f);
                    std::int64_t position = c.start;
                    double level = ramp.level;
                    std::size_t done = 0;
                    if (ramping) {
                        // In runs of several lengths, as a wave's loop cuts them, the ramp's
                        // stretch carried from each to the next.
                        pc::gf1::RampStretch stretch{};
                        const std::size_t runs[] = {7, 1, 30, 64};
                        for (std::size_t k = 0; done < frames; ++k) {
                            const std::size_t n = std::min(runs[k % 4], frames - done);
                            const std::size_t mixed = pc::gf1::mix_ramping_wide(
                                memory().data(), position, c.step, out.data() + 2 * done, n, level,
                                ramp.increment, stretch, frames - done, 0.5f, -0.125f,
                                c.sixteen_bit);
                            if (mixed == 0) break;
                            done += mixed;
                        }
                    } else {
                        done =
                            pc::gf1::mix_steady_wide(memory().data(), position, c.step, out.data(),
                                                     frames, 0.5f, -0.125f, c.sixteen_bit);
                    }
                    if (done == 0) GTEST_SKIP() << "no wide vector unit on this processor";
                    ASSERT_EQ(done, frames) << c.what;
                    EXPECT_EQ(position, c.start + static_cast<std::int64_t>(frames) * c.step)
                        << c.what;
                    // The ramp frame by frame: the gain of the level, then the increment added.
                    double chain = ramp.level;
                    for (std::size_t i = 0; i < frames + 8; ++i) {
                        float v = value_at(c.start + static_cast<std::int64_t>(i) * c.step,
                                           c.sixteen_bit);
                        if (ramping && i < frames) {
                            v *= pc::gf1::volume_gains()[pc::gf1::volume_index(chain)];
                            chain += ramp.increment;
                        }
                        float left = i < frames ? 0.25f + v * 0.5f : 0.25f;
                        float right = i < frames ? 0.25f + v * -0.125f : 0.25f;
                        ASSERT_EQ(out[2 * i], left)
                            << c.what << (ramping ? ", ramping from " : ", ") << ramp.level << ", "
                            << frames << " frames, frame " << i;
                        ASSERT_EQ(out[2 * i + 1], right)
                            << c.what << ", " << frames << " frames, frame " << i;
                    }
                    if (ramping) {
                        EXPECT_EQ(level, chain) << c.what << ", from " << ramp.level;
                    }
                }
            }
        }
    }
}

TEST(WideMix, LeavesRunsThatLeaveCardMemoryToTheWrappingLoop) {
    const std::int64_t end = static_cast<std::int64_t>(pc::Gf1Card::memory_size) * one;
    struct Case {
        const char* what;
        std::int64_t start;
        std::int64_t step;
    };
    const Case cases[] = {
        {"running off the end", end - 10 * one, one},
        {"its last group of eight running off the end", end - 60 * one, one},
        {"starting beyond the end", end + one, -one},
        {"running below address 0", 5 * one, -one},
        {"starting below address 0", -one, one},
    };
    for (const Case& c : cases) {
        std::vector<float> out(2 * 64, 0.0f);
        std::int64_t position = c.start;
        EXPECT_EQ(pc::gf1::mix_steady_wide(memory().data(), position, c.step, out.data(), 64, 1.0f,
                                           1.0f, false),
                  0u)
            << c.what;
        double level = 3000.0;
        pc::gf1::RampStretch stretch{};
        EXPECT_EQ(pc::gf1::mix_ramping_wide(memory().data(), position, c.step, out.data(), 64,
                                            level, -1.0, stretch, 64, 1.0f, 1.0f, false),
                  0u)
            << c.what;
        EXPECT_EQ(position, c.start) << c.what;
    }
}

} // namespace
