// What the full replay leaves in the card: frequency control, pan positions and volume levels;
// ramps instead of jumps; a new note on a free voice while the old one fades; and card memory
// after each loop's end ready for the card's interpolation.
#include <gtest/gtest.h>

#include "player/full/full_player.h"
#include "player/gf1/gus.h"
#include "support/full_replay.h"
#include "support/song_fixture.h"

namespace {

using testing_support::full_song;
using FullCard = testing_support::FullReplaySong;

const std::uint8_t C4 = xm::note("C-4");

TEST_F(FullCard, PitchPanAndVolumeOnTheVoice) {
    load(full_song({{{C4, 1, 0, 0x08, 0}}}));
    tick();
    pc::Gf1VoiceState v = voice_of(0);
    EXPECT_EQ(v.frequency, 439); // 8363 Hz at 18 x 2^(1/12) Hz a unit: 438.5
    EXPECT_EQ(v.pan, 0);
    // Volume 64 at master volume 240 sits where the driver puts index 64: 3839 x 240 / 255.
    EXPECT_EQ(level_target(v), 3616);
}

TEST_F(FullCard, PanPositions) {
    const int pans[][2] = {{0, 0}, {64, 4}, {127, 8}, {128, 8}, {192, 12}, {240, 14}, {255, 15}};
    for (const auto& p : pans) EXPECT_EQ(korvan::full::pan_position(p[0]), p[1]) << p[0];
}

TEST_F(FullCard, VolumesOnTheLogarithmicScale) {
    const std::uint16_t full = card_level(1.0);
    EXPECT_EQ(full, 3616);
    EXPECT_EQ(card_level(0.5), 3360);  // 256 levels lower, to the 16 the ramp keeps
    EXPECT_EQ(card_level(0.25), 3104); // halved again
    EXPECT_EQ(card_level(0.0), 0);
    EXPECT_EQ(card_level(1e-9), 0);
}

// A volume change moves by a ramp from the old level to the new.
TEST_F(FullCard, VolumeChangesRamp) {
    load(full_song({{{C4, 1}}, {{0, 0, 0x30}}}));
    rows(1);
    tick();
    pc::Gf1VoiceState v = voice_of(0);
    EXPECT_EQ(v.volume >> 4, 3616);
    EXPECT_EQ(v.ramp_start << 4, 3360);
    EXPECT_EQ(v.ramp_end << 4, 3616);
    EXPECT_EQ(v.ramp_control, 0x40); // running, falling
    // Within a millisecond: 256 levels in 19.3 card frames (19294 a second) is 13.3 a frame.
    EXPECT_EQ(v.ramp_rate, 14);
}

// A new note over a sounding one starts on a free voice; the old voice fades to silence and is
// stopped a tick later.
TEST_F(FullCard, NewNoteTakesAFreeVoice) {
    load(full_song({{{C4, 1}}, {{C4, 1}}, {}, {}}, 1, 1));
    tick();
    EXPECT_EQ(voice_of_channel(0), 0);
    tick();
    const int now = voice_of_channel(0);
    EXPECT_NE(now, 0);
    pc::Gf1VoiceState old = card().voice(0);
    EXPECT_EQ(old.ramp_control, 0x40);
    EXPECT_EQ(old.ramp_start, 0);
    EXPECT_EQ(card().voice(now).control & 0x03, 0);
    ticks(2);
    EXPECT_EQ(card().voice(0).control & 0x01, 0x01); // stopped
}

// With all 32 voices sounding, a new note takes the voice of a much quieter channel, whose note is
// given up, and the old voice fades out for that channel; among equals it starts in place.
TEST_F(FullCard, WithNoVoiceFreeANoteTakesAQuietOne) {
    struct Case {
        const char* what;
        int quiet_channel; // -1: every channel as loud as the others
        int voice;         // where channel 0's second note starts
    };
    const Case cases[] = {
        {"a channel at volume 1 gives up its voice", 5, 5},
        {"all as loud: in place", -1, 0},
    };
    for (const Case& c : cases) {
        xm::Row first(32, xm::Entry{C4, 1, 0x50});
        if (c.quiet_channel >= 0) first[c.quiet_channel].volume = 0x11;
        load(full_song({first, {{C4, 1}}, {}, {}}, 32, 1));
        tick();
        tick();
        EXPECT_EQ(voice_of_channel(0), c.voice) << c.what;
        EXPECT_EQ(card().voice(c.voice).control & 0x03, 0) << c.what; // running
        if (c.quiet_channel < 0) continue;
        EXPECT_EQ(voice_of_channel(c.quiet_channel), 0) << c.what;
        EXPECT_FALSE(channel(c.quiet_channel).sounding) << c.what;
        EXPECT_EQ(card().voice(0).ramp_control, 0x40) << c.what; // the old note fades
        EXPECT_EQ(card().voice(0).ramp_start, 0) << c.what;
    }
}

// A note on a channel that is silent starts on the channel's own voice.
TEST_F(FullCard, SilentChannelKeepsItsVoice) {
    load(full_song({{{C4, 1, 0x10}}, {{C4, 1, 0x10}}}, 1, 1));
    ticks(2);
    EXPECT_EQ(voice_of_channel(0), 0);
}

// A sample without a loop whose last value stands well off zero would stop with a step: in the
// tick it ends in, its volume falls 12 dB by the end. One that ends at zero, or loops, keeps its
// volume. (C-4 plays 8372 values a second, 167 a tick: 400 values end in the third tick.)
TEST_F(FullCard, AnAbruptEndFadesBeforeIt) {
    const struct {
        const char* what;
        int last;          // the sample's last value
        std::uint8_t loop; // xm::no_loop or a loop over the whole sample
        int falls_to;      // where the volume heads in the third tick
    } cases[] = {
        {"ending at a quarter of full scale", 32, xm::no_loop, 3616 - 512},
        {"ending below zero", -100, xm::no_loop, 3616 - 512},
        {"ending at zero", 0, xm::no_loop, 3616},
        {"ending near zero", 3, xm::no_loop, 3616},
        {"looping", 32, xm::forward, 3616},
    };
    for (const auto& c : cases) {
        xm::Sample sample;
        sample.values.assign(400, 20);
        sample.values.back() = c.last;
        sample.loop = c.loop;
        sample.loop_length = c.loop == xm::no_loop ? 0 : 400;
        xm::Song song = full_song({{{C4, 1}}, {}});
        song.instruments[0].samples = {sample};
        load(song);
        ticks(2);
        EXPECT_EQ(level_target(voice_of(0)), 3616) << c.what << ", the tick before";
        tick();
        EXPECT_EQ(level_target(voice_of(0)), c.falls_to) << c.what;
        if (c.falls_to != 3616) {
            // 512 levels within the 373 frames left, less a few: 147 card frames, 3.5 levels each.
            EXPECT_EQ(voice_of(0).ramp_control, 0x40) << c.what; // falling
            EXPECT_EQ(voice_of(0).ramp_rate, 0x5C) << c.what;    // 28 in eighths
        }
    }
}

struct LoopEndCase {
    const char* what;
    xm::Sample sample;
    std::vector<std::uint8_t> after_end; // the bytes at the loop's end (or the sample's)
    std::uint32_t end;                   // where that is, in bytes from the sample's start
};

TEST_F(FullCard, LoopEndsReadyForInterpolation) {
    auto sample = [](std::vector<int> values, std::uint8_t loop, std::uint32_t start,
                     std::uint32_t length, bool is_16bit = false) {
        xm::Sample s;
        s.values = std::move(values);
        s.loop = loop;
        s.loop_start = start;
        s.loop_length = length;
        s.is_16bit = is_16bit;
        return s;
    };
    const LoopEndCase cases[] = {
        {"a forward loop from byte 0: its first value",
         sample({10, 20, 30, 40}, xm::forward, 0, 4),
         {10},
         4},
        {"a forward loop: the loop start's value",
         sample({10, 20, 30, 40}, xm::forward, 1, 3),
         {20},
         4},
        {"a loop ending inside the sample", sample({10, 20, 30, 40}, xm::forward, 0, 2), {10}, 2},
        {"back and forth: the turning value",
         sample({10, 20, 30, 40}, xm::ping_pong, 0, 4),
         {40},
         4},
        {"16-bit: two bytes", sample({1000, -2, 3, 4}, xm::forward, 0, 8, true), {0xE8, 0x03}, 8},
        {"no loop: silence, whatever the loop start says",
         sample({1000, -2, 3, 4}, xm::no_loop, 2, 0, true),
         {0, 0},
         8},
    };
    for (const LoopEndCase& c : cases) {
        xm::Song song = full_song({{{C4, 1}}});
        song.instruments[0].samples = {c.sample};
        load(song);
        const korvan::dword start = insts[0].sheader[0]->Gus_Start;
        EXPECT_EQ(card_bytes(start + c.end, c.after_end.size()), c.after_end) << c.what;
    }
}

} // namespace
