// The full replay's volume effects, envelopes and fade-out, tick by tick over the effect's row
// (speed 6), with the values worked out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "player/full/full_state.h"
#include "support/full_replay.h"

namespace {

using testing_support::full_song;
using FullVolume = testing_support::FullReplaySong;

const std::uint8_t C4 = xm::note("C-4");

constexpr std::uint8_t set_volume(int v) {
    return static_cast<std::uint8_t>(0x10 + v);
}

struct Case {
    const char* what;
    xm::Entry setup; // the row before, played whole
    xm::Entry row;
    std::array<int, 6> volumes; // the volume after each tick of the row
};

TEST_F(FullVolume, EffectsTickByTick) {
    const Case cases[] = {
        {"A slides up on ticks 1..5",
         {C4, 1, set_volume(40)},
         {0, 0, 0, 0x0A, 0x10},
         {40, 41, 42, 43, 44, 45}},
        {"A: a high nibble wins",
         {C4, 1, set_volume(40)},
         {0, 0, 0, 0x0A, 0x12},
         {40, 41, 42, 43, 44, 45}},
        {"A slides down", {C4, 1, set_volume(40)}, {0, 0, 0, 0x0A, 0x03}, {40, 37, 34, 31, 28, 25}},
        {"A stops at 0", {C4, 1, set_volume(10)}, {0, 0, 0, 0x0A, 0x0F}, {10, 0, 0, 0, 0, 0}},
        {"volume column slides on ticks 1..5",
         {C4, 1, set_volume(40)},
         {0, 0, 0x65},
         {40, 35, 30, 25, 20, 15}},
        {"volume column fine slide on tick 0",
         {C4, 1, set_volume(40)},
         {0, 0, 0x85},
         {35, 35, 35, 35, 35, 35}},
        {"C above 64 sets 64",
         {C4, 1, set_volume(40)},
         {0, 0, 0, 0x0C, 0x41},
         {64, 64, 64, 64, 64, 64}},
        {"EA", {C4, 1, set_volume(40)}, {0, 0, 0, 0x0E, 0xA3}, {43, 43, 43, 43, 43, 43}},
        // EA and EB keep a memory each: EB0 after EA3 has none.
        {"EB does not take EA's memory",
         {C4, 1, set_volume(40), 0x0E, 0xA3},
         {0, 0, 0, 0x0E, 0xB0},
         {43, 43, 43, 43, 43, 43}},
        // Speed 16, depth 8 on 20: phases 0, 16, 32, 48, 64 add 0, 12, 22, 29, 31.
        {"7 swings the volume, not on tick 0",
         {C4, 1, set_volume(20)},
         {0, 0, 0, 0x07, 0x48},
         {20, 20, 32, 42, 49, 51}},
        {"T12 sounds two ticks and rests three",
         {C4, 1, set_volume(40)},
         {0, 0, 0, 29, 0x12},
         {40, 40, 40, 0, 0, 0}},
        {"EC3 cuts on tick 3",
         {C4, 1, set_volume(40)},
         {0, 0, 0, 0x0E, 0xC3},
         {40, 40, 40, 0, 0, 0}},
        // Interval 3 counted from the row's first tick, 2 off at every retrigger.
        {"R23", {C4, 1, set_volume(40)}, {0, 0, 0, 27, 0x23}, {40, 40, 38, 38, 38, 36}},
        {"key-off without a volume envelope cuts",
         {C4, 1, set_volume(40)},
         {xm::key_off},
         {0, 0, 0, 0, 0, 0}},
        {"K3 cuts on tick 3", {C4, 1, set_volume(40)}, {0, 0, 0, 20, 3}, {40, 40, 40, 0, 0, 0}},
        // The instrument beside it does not recall the volume, but keeps the cut away: the note
        // fades out instead.
        {"K00 ignores the note and instrument beside it",
         {C4, 1, set_volume(40)},
         {C4, 1, 0, 20, 0},
         {40, 40, 40, 40, 40, 40}},
        {"K00 alone cuts without a volume envelope",
         {C4, 1, set_volume(40)},
         {0, 0, 0, 20, 0},
         {0, 0, 0, 0, 0, 0}},
        {"a key-off with an instrument recalls the volume",
         {C4, 1, set_volume(40)},
         {xm::key_off, 1},
         {64, 64, 64, 64, 64, 64}},
        {"a key-off with a volume sets it",
         {C4, 1, set_volume(40)},
         {xm::key_off, 0, set_volume(16)},
         {16, 16, 16, 16, 16, 16}},
        {"a delayed key-off alone cuts on its tick",
         {C4, 1, set_volume(40)},
         {xm::key_off, 0, 0, 0x0E, 0xD3},
         {40, 40, 40, 0, 0, 0}},
        {"a delayed key-off with a volume sets it on its tick",
         {C4, 1, set_volume(40)},
         {xm::key_off, 0, set_volume(32), 0x0E, 0xD3},
         {40, 40, 40, 32, 32, 32}},
        // On the first tick R counts only without a volume-column byte: R52 retriggers on tick 1
        // and again on 3 and 5, each time 16 lower.
        {"R on the first tick counts it",
         {C4, 1, set_volume(60)},
         {0, 0, 0, 27, 0x52},
         {60, 44, 44, 28, 28, 12}},
        {"R beside a volume byte retriggers at that volume",
         {C4, 1, set_volume(60)},
         {0, 0, set_volume(50), 27, 0x52},
         {50, 50, 50, 50, 50, 50}},
        {"an instrument alone recalls the sample's volume",
         {C4, 1, set_volume(40)},
         {0, 1},
         {64, 64, 64, 64, 64, 64}},
        {"a note alone keeps the volume",
         {C4, 1, set_volume(40)},
         {C4, 0},
         {40, 40, 40, 40, 40, 40}},
    };
    for (const Case& c : cases) {
        load(full_song({{c.setup}, {c.row}}));
        rows(1);
        for (int t = 0; t < 6; ++t) {
            tick();
            EXPECT_EQ(channel(0).out_volume, c.volumes[t]) << c.what << ", tick " << t;
        }
    }
}

// K00 ignores the note: the sample is not started again.
TEST_F(FullVolume, KeyOffNowStartsNothing) {
    load(full_song({{{C4, 1}}, {{C4, 1, 0, 20, 0}}}));
    rows(1);
    const std::uint32_t position = voice_of(0).position;
    tick();
    EXPECT_FALSE(channel(0).start);
    EXPECT_GE(voice_of(0).position, position);
}

struct EnvelopeCase {
    const char* what;
    xm::Envelope envelope;
    std::uint16_t fadeout;
    std::vector<xm::Row> rows;
    std::vector<double> loudness; // 0..1 after each tick from the first
};

TEST_F(FullVolume, EnvelopesAndFadeout) {
    using xm::env_loop;
    using xm::env_on;
    using xm::env_sustain;
    const std::vector<EnvelopeCase> cases = {
        {"a falling line, its points hit exactly",
         {{{0, 64}, {4, 0}}, 0, 0, 0, env_on},
         0,
         {{{C4, 1}}},
         {1.0, 0.75, 0.5, 0.25, 0.0, 0.0}},
        {"held at the sustain point until key-off, then on",
         {{{0, 64}, {2, 32}, {4, 0}}, 1, 0, 0, env_on | env_sustain},
         0,
         {{{C4, 1}}, {{xm::key_off}}},
         {1.0, 0.75, 0.5, 0.5, 0.5, 0.5, 0.5, 0.25, 0.0, 0.0}},
        // The loop's end is never output: the loop's first point takes its place.
        {"a loop from point 1 to point 2",
         {{{0, 0}, {2, 64}, {4, 0}}, 0, 1, 2, env_on | env_loop},
         0,
         {{{C4, 1}}},
         {0.0, 0.5, 1.0, 0.5, 1.0, 0.5, 1.0, 0.5}},
        // A sustain point on the loop's end: the loop runs until key-off, then the envelope goes
        // on.
        {"a sustain loop",
         {{{0, 0}, {2, 64}, {4, 0}, {6, 32}}, 2, 1, 2, env_on | env_sustain | env_loop},
         0,
         {{{C4, 1}}, {{xm::key_off}}},
         {0.0, 0.5, 1.0, 0.5, 1.0, 0.5, 0.0, 0.25, 0.5, 0.5}},
        {"fade-out after key-off, a quarter a tick",
         {{{0, 64}, {10, 64}}, 0, 0, 0, env_on | env_sustain},
         8192,
         {{{C4, 1}}, {{xm::key_off}}},
         {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.75, 0.5, 0.25, 0.0, 0.0}},
        {"E92 starts the envelope again every second tick",
         {{{0, 64}, {4, 0}}, 0, 0, 0, env_on},
         0,
         {{{C4, 1, 0, 0x0E, 0x92}}},
         {1.0, 0.75, 1.0, 0.75, 1.0, 0.75, 0.5, 0.25}},
        {"E93 after a key-off sounds again, its fade-out started afresh",
         {{{0, 64}, {10, 64}}, 0, 0, 0, env_on | env_sustain},
         8192,
         {{{C4, 1}}, {{xm::key_off}}, {{0, 0, 0, 0x0E, 0x93}}},
         {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.75, 0.5, 0.25, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0}},
        {"no fade-out before key-off",
         {{{0, 64}, {10, 64}}, 0, 0, 0, env_on},
         8192,
         {{{C4, 1}}},
         {1.0, 1.0, 1.0, 1.0}},
    };
    for (const EnvelopeCase& c : cases) {
        std::vector<xm::Row> rows = c.rows;
        rows.resize(rows.size() + 2); // no note again while the envelope is watched
        xm::Song song = full_song(rows);
        song.instruments[0].volume_envelope = c.envelope;
        song.instruments[0].fadeout = c.fadeout;
        load(song);
        for (std::size_t t = 0; t < c.loudness.size(); ++t) {
            tick();
            EXPECT_DOUBLE_EQ(channel(0).final_volume, c.loudness[t]) << c.what << ", tick " << t;
        }
    }
}

// A row repeated by a pattern delay (EE1 on channel 2) runs on its repeats' first ticks what it
// runs on later ticks: a slide slides, E93 retriggers (the envelope starts again), a delayed note
// waits for its tick again.
TEST_F(FullVolume, RowsRepeatedByAPatternDelayActOnTheirFirstTicks) {
    struct Repeat {
        const char* what;
        xm::Entry entry;
        std::vector<double> loudness; // from the row's first tick through its repeat
    };
    const Repeat cases[] = {
        {"A02 slides on the repeat's first tick",
         {C4, 1, set_volume(40), 0x0A, 0x02},
         {40 / 64.0, 38 / 64.0, 36 / 64.0, 34 / 64.0, 32 / 64.0, 30 / 64.0, 28 / 64.0, 26 / 64.0}},
        {"E93 retriggers on the repeat's first tick",
         {C4, 1, 0, 0x0E, 0x93},
         {1.0, 0.75, 0.5, 1.0, 0.75, 0.5, 1.0, 0.75, 0.5, 1.0}},
        {"ED2 starts the note again on each repeat's tick 2",
         {C4, 1, 0, 0x0E, 0xD2},
         {0.0, 0.0, 1.0, 0.75, 0.5, 0.25, 0.0, 0.0, 1.0, 0.75}},
    };
    for (const Repeat& c : cases) {
        xm::Song song = full_song({{c.entry, {0, 0, 0, 0x0E, 0xE1}}, {}}, 2);
        song.instruments[0].volume_envelope = {{{0, 64}, {4, 0}}, 0, 0, 0, xm::env_on};
        if (c.entry.effect == 0x0A) song.instruments[0].volume_envelope = {};
        load(song);
        for (std::size_t t = 0; t < c.loudness.size(); ++t) {
            tick();
            EXPECT_DOUBLE_EQ(channel(0).final_volume, c.loudness[t]) << c.what << ", tick " << t;
        }
    }
}

// Tremolo swings the volume that the channel sends, not the one it keeps: the next row without it
// sounds at the kept volume again.
TEST_F(FullVolume, TremoloEndsWithItsRow) {
    load(full_song({{{C4, 1, set_volume(20), 0x07, 0x48}}, {}}));
    rows(1);
    EXPECT_EQ(channel(0).out_volume, 51);
    EXPECT_EQ(channel(0).volume, 20);
    tick();
    EXPECT_EQ(channel(0).out_volume, 20);
}

// A delayed key-off restarts the envelope instead of releasing it, and takes the sample's volume
// again.
TEST_F(FullVolume, DelayedKeyOffRestartsTheEnvelope) {
    xm::Song song = full_song({{{C4, 1, set_volume(40)}}, {{xm::key_off, 0, 0, 0x0E, 0xD2}}});
    song.instruments[0].volume_envelope = {
        {{0, 64}, {2, 32}, {4, 0}}, 1, 0, 0, xm::env_on | xm::env_sustain};
    load(song);
    rows(1);
    ticks(3);
    EXPECT_EQ(channel(0).final_volume, 1.0);
    EXPECT_FALSE(channel(0).key_off);
}

// Global volume scales every channel; H slides it on ticks 1..5.
TEST_F(FullVolume, GlobalVolume) {
    load(full_song({{{C4, 1, 0, 16, 32}, {C4, 1}}, {{0, 0, 0, 17, 0x02}}}, 2));
    tick();
    EXPECT_DOUBLE_EQ(channel(0).final_volume, 0.5);
    EXPECT_DOUBLE_EQ(channel(1).final_volume, 0.5);
    ticks(5);
    rows(1);
    EXPECT_EQ(song.global_volume, 32 - 5 * 2);
    EXPECT_DOUBLE_EQ(channel(1).final_volume, 22.0 / 64);
}

// The channels are worked through from the left, each to its final volume: one left of a global
// volume command or slide hears the change a tick later.
TEST_F(FullVolume, GlobalVolumeReachesChannelsOnTheLeftATickLater) {
    load(full_song({{{C4, 1}, {C4, 1, 0, 16, 32}}, {{}, {0, 0, 0, 17, 0x02}}}, 2));
    tick();
    EXPECT_DOUBLE_EQ(channel(0).final_volume, 1.0);
    EXPECT_DOUBLE_EQ(channel(1).final_volume, 0.5);
    tick();
    EXPECT_DOUBLE_EQ(channel(0).final_volume, 0.5);
    ticks(5);
    tick(); // the H row's second tick: 30 on the right, still 32 on the left
    EXPECT_DOUBLE_EQ(channel(0).final_volume, 0.5);
    EXPECT_DOUBLE_EQ(channel(1).final_volume, 30.0 / 64);
    tick();
    EXPECT_DOUBLE_EQ(channel(0).final_volume, 30.0 / 64);
}

} // namespace
