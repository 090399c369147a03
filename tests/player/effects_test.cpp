// The effect column over whole rows (speed 6: the effect acts seven times a row), on builder
// songs, with what the card receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "player/clock/tempo.h"
#include "player/replay/channel.h"
#include "player/replay/effects.h"
#include "player/song/xm_records.h"
#include "support/replay_song.h"

namespace {

using namespace korvan;
using testing_support::song_of;
using testing_support::voice_control_writes;
using Effects = testing_support::ReplaySong;

const std::uint8_t C4 = xm::note("C-4"); // period 4672
const std::uint8_t E4 = xm::note("E-4"); // period 4416

// The volume column byte that sets volume v.
constexpr std::uint8_t volume(int v) {
    return static_cast<std::uint8_t>(0x10 + v);
}

TEST_F(Effects, ContinuousEffectsOverARow) {
    struct Case {
        const char* what;
        xm::Entry setup; // the row before, played whole
        xm::Entry row;
        std::int32_t period;
        int volume;
        bool volume_sent; // the card's volume is the channel's
    };
    const Case cases[] = {
        {"A slides up by the high nibble",
         {C4, 1, volume(40)},
         {0, 0, 0, 0x0A, 0x10},
         4672,
         47,
         true},
        {"A: a high nibble wins", {C4, 1, volume(40)}, {0, 0, 0, 0x0A, 0x12}, 4672, 47, true},
        {"A slides down", {C4, 1, volume(40)}, {0, 0, 0, 0x0A, 0x03}, 4672, 19, true},
        {"A stops at 0", {C4, 1, volume(10)}, {0, 0, 0, 0x0A, 0x0F}, 4672, 0, true},
        {"A stops at 64", {C4, 1, volume(60)}, {0, 0, 0, 0x0A, 0xF0}, 4672, 64, true},
        {"1 lowers the period", {C4, 1}, {0, 0, 0, 0x01, 4}, 4672 - 28, 64, false},
        {"2 raises it", {C4, 1}, {0, 0, 0, 0x02, 4}, 4672 + 28, 64, false},
        {"1 with 0 takes the memory",
         {C4, 1, 0, 0x01, 8},
         {0, 0, 0, 0x01, 0},
         4672 - 112,
         64,
         false},
        // depth 3 and rate 2 from the memory: phases 0,2,..12 give 0,0,0,0,4,4,4
        {"4 with 0 after 1 with 0x23",
         {C4, 1, 0, 0x01, 0x23},
         {0, 0, 0, 0x04, 0},
         4427 + 12,
         64,
         false},
        {"3: speed 0x40 wraps to 0", {C4, 1}, {E4, 0, 0, 0x03, 0x40}, 4672, 64, false},
        {"3 moves 4 a call", {C4, 1}, {E4, 0, 0, 0x03, 0x41}, 4672 - 28, 64, false},
        {"3 stops on the target", {C4, 1}, {E4, 0, 0, 0x03, 0xFF}, 4416, 64, false},
        // one parameter: slide down 1 on the two calls of tick 0, portamento 4 on every call
        {"5", {C4, 1, volume(40)}, {E4, 0, 0, 0x05, 0x01}, 4672 - 28, 38, true},
        {"6 slides on every call", {C4, 1, volume(40)}, {0, 0, 0, 0x06, 0x20}, 4672, 54, true},
        // depth 4, rate 2: the volume moves by 0,0,1,1,3,3,4 and stays there
        {"7", {C4, 1, volume(40)}, {0, 0, 0, 0x07, 0x24}, 4672, 52, true},
        {"C 0x41 is ignored", {C4, 1, volume(40)}, {0, 0, 0, 0x0C, 0x41}, 4672, 40, false},
        {"C 0x40", {C4, 1, volume(40)}, {0, 0, 0, 0x0C, 0x40}, 4672, 64, true},
        {"0 (arpeggio) does nothing", {C4, 1, volume(40)}, {0, 0, 0, 0x00, 0x37}, 4672, 40, false},
        {"0x10 does nothing", {C4, 1, volume(40)}, {0, 0, 0, 0x10, 0x37}, 4672, 40, false},
        {"0x24 does nothing", {C4, 1, volume(40)}, {0, 0, 0, 0x24, 0x37}, 4672, 40, false},
    };
    for (const Case& c : cases) {
        load(song_of({{c.setup}, {c.row}}));
        play_row();
        play_row();
        const Channel_Type& ch = Channel[0];
        EXPECT_EQ(ch.period, c.period) << c.what;
        EXPECT_EQ(ch.volume, c.volume) << c.what;
        EXPECT_EQ(card().voice(0).frequency, frequency_control(c.period)) << c.what;
        if (c.volume_sent) {
            EXPECT_EQ(volume_index(0), c.volume) << c.what;
        }
    }
}

TEST_F(Effects, PortamentoBeyondBothEndsOfTheTable) {
    struct Case {
        xm::Entry note;
        std::uint8_t effect;
        int rows;
        std::uint16_t control; // the card's frequency control at the end
    };
    // Up from B-7 (period 1664) by 255 a call: the period goes far below 0 and the card keeps
    // its highest frequency; down from C-0 the pitch falls towards 0 Hz.
    for (Case c :
         {Case{{xm::note("B-7"), 1}, 0x01, 3, 0xFFFF}, {{xm::note("C-0"), 1}, 0x02, 9, 0}}) {
        xm::Song song = song_of({{c.note}});
        for (int k = 0; k < c.rows; ++k)
            song.patterns[0].rows.push_back({{0, 0, 0, c.effect, 0xFF}});
        load(song);
        for (int k = 0; k <= c.rows; ++k) play_row();
        EXPECT_EQ(card().voice(0).frequency, c.control) << int(c.effect);
    }
}

TEST_F(Effects, UnsupportedEffectsSendNothing) {
    for (std::uint8_t effect : {0x00, 0x10, 0x11, 0x21, 0xFE}) {
        load(song_of({{{C4, 1}}, {{0, 0, 0, effect, 0x37}}}));
        play_row();
        log().clear();
        play_row();
        EXPECT_TRUE(log().empty()) << int(effect);
    }
}

TEST_F(Effects, VibratoLeavesThePeriodDisplacedUntilTheNextNote) {
    load(song_of({{{C4, 1, 0, 0x04, 0x8F}}, {{C4}}}));
    play_row();
    EXPECT_NE(Channel[0].period, 4672);
    EXPECT_EQ(Channel[0].vib_depth, 15);
    EXPECT_EQ(Channel[0].vib_rate, 8);
    EXPECT_EQ(card().voice(0).frequency, frequency_control(Channel[0].period));
    read_row();
    EXPECT_EQ(Channel[0].period, 4672);
    EXPECT_EQ(card().voice(0).frequency, frequency_control(4672));
}

// The waveform's entry k: 255 x sin(2 pi k / 64), truncated toward zero.
int sine_entry(int k) {
    return static_cast<int>(255.0 * std::sin(2.0 * std::numbers::pi * k / 64.0));
}

// Division rounding down, as an arithmetic right shift divides: -24 / 128 is -1, not 0.
int floor_div(int value, int divisor) {
    return static_cast<int>(std::floor(double(value) / divisor));
}

TEST(VibratoTable, IsOnePeriodOfASineOfAmplitude255) {
    const int first[] = {0,   24,  49,  74,  97,  120, 141, 161, 180,
                         197, 212, 224, 235, 244, 250, 253, 255};
    for (int k = 0; k <= 16; ++k) EXPECT_EQ(VibratoTable[k], first[k]) << k;
    for (int k = 0; k < 64; ++k) EXPECT_EQ(VibratoTable[k], sine_entry(k)) << k;
}

// The phase counts in quarter steps and wraps every 256; the negative half displaces further than
// the positive one because the shift rounds down.
TEST_F(Effects, VibratoAndTremoloFollowTheWholeWaveform) {
    struct Case {
        std::int32_t vibpos, depth;
        int period_change; // from DoVibrato
        int volume;        // from DoTremolo, starting at 32
    };
    const Case worked[] = {
        {0, 15, 0, 32},     {3, 15, 0, 32}, // still entry 0
        {7, 15, 8, 37},                     // entry 1: 24 x 15 / 128 = 2.8 -> 2; / 64 = 5.6 -> 5
        {64, 15, 116, 64},                  // entry 16, 255: 29 x 4; 32 + 59 is held at 64
        {128, 15, 0, 32},                   // entry 32
        {132, 15, -12, 26},                 // entry 33, -24: -2.8 -> -3; -5.6 -> -6
        {132, 1, -4, 31},                   // -24 / 128 -> -1, -24 / 64 -> -1
        {4, 1, 0, 32},                      // 24 / 128 -> 0
        {132, 3, -4, 30},                   // -72 / 64 = -1.1 -> -2
        {192, 15, -120, 0},                 // entry 48, -255: -29.9 -> -30; 32 - 60 is held at 0
        {196, 15, -120, 0},                 // entry 49, -253
        {252, 1, -4, 31},                   // entry 63, -24
        {256, 15, 0, 32},                   // round again: entry 0
        {260, 15, 8, 37},
    };
    for (const Case& c : worked) {
        Channel_Type& ch = Channel[0];
        ch.vibpos = c.vibpos;
        ch.vib_depth = c.depth;
        ch.vib_rate = 5;
        ch.period = 4672;
        DoVibrato(0);
        EXPECT_EQ(ch.period - 4672, c.period_change) << c.vibpos << " depth " << c.depth;
        EXPECT_EQ(ch.vibpos, c.vibpos + 5);
        ch.vibpos = c.vibpos;
        ch.volume = 32;
        DoTremolo(0);
        EXPECT_EQ(ch.volume, c.volume) << c.vibpos << " depth " << c.depth;
        EXPECT_EQ(ch.vibpos, c.vibpos + 5);
    }

    // Every phase of two rounds, at a depth that the shifts do not flatten and at the smallest.
    for (std::int32_t depth : {1, 9}) {
        for (std::int32_t phase = 0; phase < 512; ++phase) {
            Channel_Type& ch = Channel[0];
            const int wave = sine_entry((phase / 4) % 64);
            ch.vib_depth = depth;
            ch.vib_rate = 1;
            ch.vibpos = phase;
            ch.period = 4672;
            DoVibrato(0);
            EXPECT_EQ(ch.period, 4672 + floor_div(wave * depth, 128) * 4) << phase;
            ch.vibpos = phase;
            ch.volume = 40;
            DoTremolo(0);
            EXPECT_EQ(ch.volume, std::clamp(40 + floor_div(wave * depth, 64), 0, 64)) << phase;
        }
    }
}

TEST_F(Effects, PanningIsSetAgainOnEveryCall) {
    load(song_of({{{C4, 1}}, {{0, 0, 0, 0x08, 0x80}}}));
    play_row();
    log().clear();
    play_row();
    EXPECT_EQ(Channel[0].pan_val, 32);
    EXPECT_EQ(card().voice(0).pan, 8);
    int pan_writes = 0;
    for (const pc::PortAccess& a : log()) pan_writes += a.port == 0x323 && a.value == 0x0C;
    EXPECT_EQ(pan_writes, 7);
}

TEST_F(Effects, SpeedAndTempoStoreOneBelowTheParameter) {
    struct Case {
        std::uint8_t param;
        int bpm, speed;
    };
    for (Case c :
         {Case{0x00, 124, 255}, {0x01, 124, 0}, {0x1F, 124, 30}, {0x20, 31, 5}, {0xFF, 254, 5}}) {
        load(song_of({{{0, 0, 0, 0x0F, c.param}}}));
        read_row();
        EXPECT_EQ(BPM, c.bpm) << int(c.param);
        EXPECT_EQ(Speed, c.speed) << int(c.param);
        EXPECT_EQ(Channel[0].effect, 0xFF) << "acts once";
    }
}

TEST_F(Effects, SampleOffsetStartsTheSampleOnceInsteadOfTheRowsNoteStart) {
    struct Case {
        xm::Entry row;
        dword position;
    };
    for (Case c :
         {Case{{C4, 1, 0, 0x09, 0}, 0}, {{C4, 1, 0, 0x09, 2}, 512}, {{0, 0, 0, 0x09, 1}, 256}}) {
        load(song_of({{{C4, 1}}, {c.row}}));
        play_row();
        log().clear();
        play_row();
        EXPECT_EQ(voice_control_writes(log(), 0x08), 2) << "one start: control written twice";
        EXPECT_EQ(card().voice(0).position, c.position);
        EXPECT_EQ(card().voice(0).frequency, frequency_control(4672));
    }
}

} // namespace
