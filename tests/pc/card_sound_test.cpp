// The card's sound, driven through its ports as a driver would and heard in what it renders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "pc/dos.h"
#include "support/card_io.h"
#include "support/fresh_machine.h"
#include "support/tone.h"

namespace {

using testing_support::channel_of;
using testing_support::FreshMachine;
using testing_support::tone_frequency;

constexpr double hz_per_fc = 19.070335698467314; // 18 x 2^(1/12), with 32 active voices

struct VoiceSetup {
    int voice = 0;
    std::uint32_t begin = 0, start = 0, end = 0;
    std::uint8_t mode = 0;
    std::uint16_t fc = 0;
    std::uint16_t level = 4095; // 12-bit volume, set at once
    std::uint8_t pan = 0;
};

class CardSound : public FreshMachine, public testing_support::CardIo {
protected:
    CardSound() : CardIo(machine()) {}
    void start_voice(const VoiceSetup& s) {
        write_address(s.voice, 0x0A, s.begin);
        write_address(s.voice, 0x02, s.start);
        write_address(s.voice, 0x04, s.end);
        write16(s.voice, 0x01, s.fc);
        write16(s.voice, 0x09, static_cast<std::uint16_t>(s.level << 4));
        write8(s.voice, 0x0D, 0x03);
        write8(s.voice, 0x0C, s.pan);
        write8(s.voice, 0x00, s.mode);
    }

    void SetUp() override {
        FreshMachine::SetUp();
        machine().bus.set_recorder(nullptr);
        set_active_voices(32);
        dos.outp(0x220, 1); // output on
    }
    // A card as it comes out of SetUp, with `voices` active.
    void restart_card(int voices) {
        machine().power_on({0x220});
        set_active_voices(voices);
        dos.outp(0x220, 1);
    }
    std::vector<float> render(std::size_t frames, unsigned rate = 48000) {
        std::vector<float> out(2 * frames);
        card().render(out.data(), frames, rate);
        return out;
    }
    // The left channel scaled back to sample units of 8-bit data at full volume.
    std::vector<double> heard(const std::vector<float>& stereo, double full_scale = 128.0) {
        std::vector<double> v(stereo.size() / 2);
        for (std::size_t i = 0; i < v.size(); ++i) {
            v[i] = stereo[2 * i] * full_scale / pc::Gf1Card::output_gain;
        }
        return v;
    }
};

// A looped sine of `period` samples, 8-bit or 16-bit, with the loop's first sample repeated
// behind its end as drivers place it.
std::vector<std::uint8_t> sine_bytes(int period, bool sixteen) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i <= period; ++i) {
        double s = std::sin(2 * std::numbers::pi * (i % period) / period);
        if (sixteen) {
            auto v = static_cast<std::int16_t>(std::lround(s * 30000));
            bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        } else {
            bytes.push_back(
                static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(s * 100))));
        }
    }
    return bytes;
}

TEST_F(CardSound, AVoicePlaysFrequencyControlTimes18TimesASemitoneSampleValuesPerSecond) {
    struct Case {
        std::uint16_t fc;
        unsigned rate;
        bool sixteen;
        int voices;
    };
    constexpr int period = 64;
    for (Case c :
         {Case{438, 48000, false, 32}, Case{464, 44100, false, 32}, Case{2000, 48000, false, 32},
          Case{100, 22050, false, 32}, Case{438, 48000, true, 32}, Case{438, 48000, false, 14},
          Case{438, 48000, true, 20}}) {
        restart_card(c.voices);
        int bytes_per_sample = c.sixteen ? 2 : 1;
        poke(0x1000, sine_bytes(period, c.sixteen));
        std::uint32_t end = 0x1000 + std::uint32_t(period * bytes_per_sample);
        start_voice({.voice = 3,
                     .begin = 0x1000,
                     .start = 0x1000,
                     .end = end,
                     .mode = std::uint8_t(0x08 | (c.sixteen ? 0x04 : 0)),
                     .fc = c.fc});
        auto left = channel_of(render(2 * c.rate, c.rate), 0);
        double expected = c.fc * hz_per_fc * 32.0 / c.voices / period;
        EXPECT_NEAR(tone_frequency(left, c.rate) / expected, 1.0, 1e-4)
            << "fc " << c.fc << " rate " << c.rate << (c.sixteen ? " 16-bit" : " 8-bit")
            << " voices " << c.voices;
    }
}

// Sample data whose value is its own index (0..99, as 8-bit or 16-bit values x 256), so that what
// is heard tells the position, interpolated.
struct Ramp100 {
    bool sixteen;
    std::int32_t tail; // the value behind the last one
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> b;
        for (int i = 0; i <= 100; ++i) {
            std::int32_t v = i < 100 ? i : tail;
            if (sixteen) {
                auto w = static_cast<std::uint16_t>(v * 256);
                b.push_back(static_cast<std::uint8_t>(w & 0xFF));
                b.push_back(static_cast<std::uint8_t>(w >> 8));
            } else {
                b.push_back(static_cast<std::uint8_t>(v));
            }
        }
        return b;
    }
    double at(double position) const { // linear interpolation over the same values
        auto i = static_cast<int>(std::floor(position));
        double f = position - i;
        double s0 = i < 100 ? i : tail;
        double s1 = i + 1 < 100 ? i + 1 : tail;
        return s0 + (s1 - s0) * f;
    }
};

TEST_F(CardSound, VoicesLoopForwardsBounceOrStopAndInterpolateBetweenValues) {
    constexpr std::uint16_t fc = 630; // about a quarter of a sample value per frame at 48 kHz
    const double step = fc * hz_per_fc / 48000.0;
    struct Case {
        const char* what;
        std::uint8_t mode;
        double begin; // in sample values from the data's start
        std::int32_t tail;
        std::function<double(double)> expected_position; // -1: silent
        bool stops;
    };
    auto forward = [](double p) { return p < 100 ? p : 50 + std::fmod(p - 100, 50); };
    auto bounce = [](double p) {
        if (p < 100) return p;
        double q = std::fmod(p - 100, 100);
        return q <= 50 ? 100 - q : 50 + (q - 50);
    };
    auto once = [](double p) { return p < 100 ? p : -1; };
    auto backwards = [](double p) { // from 99 down; below 50 the loop goes on from its end
        double q = 99 - p;
        return q >= 50 ? q : 100 - std::fmod(50 - q, 50);
    };
    const Case cases[] = {
        {"forward loop", 0x08, 0, 50, [&](double t) { return forward(t * step); }, false},
        {"bidirectional", 0x18, 0, 100, [&](double t) { return bounce(t * step); }, false},
        {"no loop", 0x00, 0, 0, [&](double t) { return once(t * step); }, true},
        {"backwards loop", 0x48, 99, 50, [&](double t) { return backwards(t * step); }, false},
        {"started beyond a loop", 0x08, 300, 50,
         [&](double t) { return 50 + std::fmod(t * step, 50); }, false},
        {"started beyond the end", 0x00, 300, 0, [](double) { return -1.0; }, true},
    };
    for (bool sixteen : {false, true}) {
        for (const Case& c : cases) {
            restart_card(32);
            Ramp100 data{sixteen, c.tail};
            const std::uint32_t base = 0x2000;
            const std::uint32_t size = sixteen ? 2 : 1;
            poke(base, data.bytes());
            start_voice({.voice = 7,
                         .begin = base + std::uint32_t(c.begin) * size,
                         .start = base + 50 * size,
                         .end = base + 100 * size,
                         .mode = std::uint8_t(c.mode | (sixteen ? 0x04 : 0)),
                         .fc = fc});
            const std::size_t frames = 2000;
            auto out = heard(render(frames));
            std::size_t wrong = 0;
            for (std::size_t t = 0; t < frames; ++t) {
                double p = c.expected_position(double(t));
                double want = p < 0 ? 0.0 : data.at(p);
                if (std::fabs(out[t] - want) <= 0.05) continue;
                if (++wrong == 1) {
                    ADD_FAILURE() << c.what << (sixteen ? " 16-bit" : " 8-bit") << ": frame " << t
                                  << " heard " << out[t] << ", expected " << want;
                }
            }
            EXPECT_EQ(wrong, 0u) << c.what;
            EXPECT_EQ((card().voice(7).control & 1) != 0, c.stops) << c.what;
            if (c.stops) {
                EXPECT_EQ(card().voice(7).position, base + 100 * size) << c.what;
            }
        }
    }
}

TEST_F(CardSound, VolumeIsLogarithmicWith256StepsPerDoubling) {
    poke(0, std::vector<std::uint8_t>(64, 64)); // a constant half-scale signal
    struct Case {
        std::uint16_t level;
        double gain;
    };
    for (Case c : {Case{4095, 1.0}, Case{3839, 0.5}, Case{3583, 0.25}, Case{2047, 1.0 / 256},
                   Case{1, std::exp2(-4094 / 256.0)}, Case{0, 0.0}}) {
        start_voice({.voice = 0,
                     .begin = 0,
                     .start = 0,
                     .end = 32,
                     .mode = 0x08,
                     .fc = 100,
                     .level = c.level});
        double h = heard(render(100))[50];
        EXPECT_NEAR(h / 64.0, c.gain, c.gain * 1e-4 + 1e-9) << "level " << c.level;
    }
}

TEST_F(CardSound, PanPositionsShareTheVoiceAtConstantPower) {
    poke(0, std::vector<std::uint8_t>(64, 64));
    struct Case {
        std::uint8_t pan;
        double left, right;
    };
    const double half = std::sqrt(0.5);
    for (Case c : {Case{0, 1, 0}, Case{8, half, half}, Case{15, 0, 1}, Case{4, 0.9239, 0.3827}}) {
        start_voice(
            {.voice = 0, .begin = 0, .start = 0, .end = 32, .mode = 0x08, .fc = 100, .pan = c.pan});
        auto out = render(100);
        double unit = 0.5 * pc::Gf1Card::output_gain;
        EXPECT_NEAR(out[100] / unit, c.left, 1e-4) << "pan " << int(c.pan);
        EXPECT_NEAR(out[101] / unit, c.right, 1e-4) << "pan " << int(c.pan);
        EXPECT_NEAR(c.left * c.left + c.right * c.right, 1.0, 1e-3);
    }
}

TEST_F(CardSound, RampsRunAtTheirRateToTheirLimitAndStopThere) {
    // A ramp of rate r moves (r & 63) / 8^(r >> 6) volume units per card frame.
    const double card_frames_per_output_frame = hz_per_fc * 1024 / 48000.0;
    struct Case {
        std::uint8_t rate, start, end, control;
        std::uint16_t level; // where the volume begins
    };
    for (Case c : {Case{0x3F, 0x12, 0xE1, 0x00, 0x120}, Case{0x48, 0x12, 0xE1, 0x00, 0x120},
                   Case{0x81, 0x40, 0x48, 0x00, 0x400}, Case{0x20, 0x12, 0xE1, 0x40, 0xE10},
                   Case{0x3F, 0x12, 0x00, 0x00, 0x120}}) {
        write16(2, 0x09, static_cast<std::uint16_t>(c.level << 4));
        write8(2, 0x06, c.rate);
        write8(2, 0x07, c.start);
        write8(2, 0x08, c.end);
        write8(2, 0x0D, c.control);
        double per_card_frame = (c.rate & 63) / std::pow(8.0, c.rate >> 6);
        int target = (c.control & 0x40) ? c.start << 4 : c.end << 4;
        double distance = std::max(0, (c.control & 0x40) ? c.level - target : target - c.level);
        double expected_frames = distance / per_card_frame / card_frames_per_output_frame;
        std::size_t frames = 0;
        std::vector<float> buffer(2);
        while (!(card().voice(2).ramp_control & 1) && frames < 200000) {
            card().render(buffer.data(), 1, 48000);
            ++frames;
        }
        EXPECT_NEAR(double(frames), std::ceil(expected_frames), 1.0) << "rate " << int(c.rate);
        EXPECT_EQ(card().voice(2).volume >> 4, target) << "rate " << int(c.rate);
    }
}

TEST_F(CardSound, ALoopingRampBouncesBetweenItsLimits) {
    write16(1, 0x09, 0x400 << 4);
    write8(1, 0x06, 0x3F);
    write8(1, 0x07, 0x40);
    write8(1, 0x08, 0x80);
    write8(1, 0x0D, 0x18); // loop, bidirectional, rising
    int low = 4096, high = 0;
    bool fell = false;
    for (int i = 0; i < 2000; ++i) {
        std::vector<float> buffer(2);
        card().render(buffer.data(), 1, 48000);
        int level = card().voice(1).volume >> 4;
        low = std::min(low, level);
        high = std::max(high, level);
        fell |= (card().voice(1).ramp_control & 0x40) != 0;
    }
    EXPECT_TRUE(fell);
    EXPECT_GE(low, 0x400);
    EXPECT_LE(high, 0x800);
    EXPECT_LT(low, 0x420);
    EXPECT_GT(high, 0x7E0);
    EXPECT_EQ(card().voice(1).ramp_control & 1, 0);
}

TEST_F(CardSound, TheVolumeSoundsAsItRamps) {
    poke(0, std::vector<std::uint8_t>(64, 64));
    start_voice(
        {.voice = 0, .begin = 0, .start = 0, .end = 32, .mode = 0x08, .fc = 100, .level = 0x120});
    write8(0, 0x06, 0x01); // one unit per card frame: 3312 card frames up to 0xE10
    write8(0, 0x07, 0x12);
    write8(0, 0x08, 0xE1);
    write8(0, 0x0D, 0x00);
    auto out = heard(render(20000));
    // Each output frame moves the level by 19528 / 48000 units; halfway the gain is at level 1944.
    const double per_frame = hz_per_fc * 1024 / 48000.0;
    for (double level : {0x300, 0x800, 0xC00}) {
        auto frame = static_cast<std::size_t>((level - 0x120) / per_frame);
        EXPECT_NEAR(out[frame] / 64.0, std::exp2((level - 4095) / 256.0),
                    0.01 * std::exp2((level - 4095) / 256.0))
            << "level " << level;
    }
    EXPECT_NEAR(out.back() / 64.0, std::exp2((0xE10 - 4095) / 256.0), 1e-4);
}

TEST_F(CardSound, MixControlSilencesTheOutputWhileVoicesPlayOn) {
    poke(0, sine_bytes(64, false));
    start_voice({.voice = 4, .begin = 0, .start = 0, .end = 64, .mode = 0x08, .fc = 500});
    dos.outp(0x220, 3);
    auto off = render(1000);
    EXPECT_EQ(testing_support::peak(off.data(), off.size()), 0.0);
    std::uint32_t moved = card().voice(4).position;
    dos.outp(0x220, 1);
    auto on = render(1000);
    EXPECT_GT(testing_support::peak(on.data(), on.size()), 0.1);
    // 1000 frames at 500 x 19.07 / 48000 values per frame, looping every 64.
    EXPECT_EQ(moved, static_cast<std::uint32_t>(std::fmod(1000 * 500 * hz_per_fc / 48000, 64)));
}

TEST_F(CardSound, AllVoicesAtFullScaleSaturateAtOne) {
    poke(0, std::vector<std::uint8_t>(64, 0x7F));
    for (int v = 0; v < 32; ++v) {
        start_voice(
            {.voice = v, .begin = 0, .start = 0, .end = 32, .mode = 0x08, .fc = 100, .pan = 8});
    }
    auto out = render(100);
    EXPECT_EQ(out[10], 1.0f);
    EXPECT_EQ(out[11], 1.0f);
}

TEST_F(CardSound, OnlyTheActiveVoicesSound) {
    poke(0, std::vector<std::uint8_t>(64, 64));
    set_active_voices(14);
    start_voice({.voice = 20, .begin = 0, .start = 0, .end = 32, .mode = 0x08, .fc = 100});
    auto out = render(100);
    EXPECT_EQ(testing_support::peak(out.data(), out.size()), 0.0);
    set_active_voices(32);
    out = render(100);
    EXPECT_GT(testing_support::peak(out.data(), out.size()), 0.1);
}

} // namespace
