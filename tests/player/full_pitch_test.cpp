// The full replay's pitch effects, tick by tick over the effect's row (speed 6), with periods
// worked out by hand: linear periods are 7680 - 64 x (note - 1), so C-4 is 4608, D-4 4480, E-4 4352
// and G-4 4160; the Amiga table has C-4 at 1712.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "player/full/full_state.h"
#include "support/full_replay.h"

namespace {

using testing_support::full_song;
using FullPitch = testing_support::FullReplaySong;

const std::uint8_t C4 = xm::note("C-4");
const std::uint8_t D4 = xm::note("D-4");

struct Case {
    const char* what;
    xm::Entry setup; // the row before, played whole
    xm::Entry row;
    std::array<std::int32_t, 6> periods; // after each tick of the row
};

TEST_F(FullPitch, EffectsTickByTick) {
    const Case cases[] = {
        // The tick counter runs down from 6: ticks 1..5 give y, x, none, y, x.
        {"arpeggio runs backwards",
         {C4, 1},
         {0, 0, 0, 0x00, 0x47},
         {4608, 4160, 4352, 4608, 4160, 4352}},
        {"1 slides up on ticks 1..5",
         {C4, 1},
         {0, 0, 0, 0x01, 0x04},
         {4608, 4592, 4576, 4560, 4544, 4528}},
        {"2 slides down", {C4, 1}, {0, 0, 0, 0x02, 0x04}, {4608, 4624, 4640, 4656, 4672, 4688}},
        // 1 and 2 keep a memory each: 2 with 0 finds none after 1 with 8.
        {"2 does not take 1's memory",
         {C4, 1, 0, 0x01, 0x08},
         {0, 0, 0, 0x02, 0x00},
         {4448, 4448, 4448, 4448, 4448, 4448}},
        {"1 with 0 takes its own memory",
         {C4, 1, 0, 0x01, 0x08},
         {0, 0, 0, 0x01, 0x00},
         {4448, 4416, 4384, 4352, 4320, 4288}},
        {"3 moves 32 a tick and stops on the target",
         {C4, 1},
         {D4, 0, 0, 0x03, 0x08},
         {4608, 4576, 4544, 4512, 4480, 4480}},
        {"volume-column portamento moves 64 x 4 a tick",
         {C4, 1},
         {D4, 0, 0xF1, 0, 0},
         {4608, 4544, 4480, 4480, 4480, 4480}},
        // Speed 16, depth 8: phases 0, 16, 32, 48, 64 give 0, 97, 180, 235, 255 of the sine.
        {"4 swings the period, not on tick 0",
         {C4, 1},
         {0, 0, 0, 0x04, 0x48},
         {4608, 4608, 4632, 4653, 4666, 4671}},
        {"E1 moves once, by 4 a step",
         {C4, 1},
         {0, 0, 0, 0x0E, 0x12},
         {4600, 4600, 4600, 4600, 4600, 4600}},
        {"E2 with 0 takes its own memory",
         {C4, 1, 0, 0x0E, 0x23},
         {0, 0, 0, 0x0E, 0x20},
         {4632, 4632, 4632, 4632, 4632, 4632}},
        {"X1 moves once, by 1 a step",
         {C4, 1},
         {0, 0, 0, 33, 0x13},
         {4605, 4605, 4605, 4605, 4605, 4605}},
        {"X2", {C4, 1}, {0, 0, 0, 33, 0x25}, {4613, 4613, 4613, 4613, 4613, 4613}},
        // E5F: fine-tune 15 x 16 - 128 = 112, of which 14 sixteenths of a semitone count.
        {"E5 tunes the note beside it",
         {0, 0},
         {C4, 1, 0, 0x0E, 0x5F},
         {4552, 4552, 4552, 4552, 4552, 4552}},
        {"E5 without a note does nothing",
         {C4, 1},
         {0, 0, 0, 0x0E, 0x5F},
         {4608, 4608, 4608, 4608, 4608, 4608}},
        // Glissando: the slide goes on underneath, the pitch rounds to the nearest semitone; 4576
        // and 4512 lie halfway and go to the lower note.
        {"E3 then 3",
         {C4, 1, 0, 0x0E, 0x31},
         {D4, 0, 0, 0x03, 0x08},
         {4608, 4608, 4544, 4544, 4480, 4480}},
        {"note 96 plays", {0, 0}, {96, 1}, {1600, 1600, 1600, 1600, 1600, 1600}},
    };
    for (const Case& c : cases) {
        load(full_song({{c.setup}, {c.row}}));
        rows(1);
        for (int t = 0; t < 6; ++t) {
            tick();
            EXPECT_EQ(channel(0).out_period, c.periods[t]) << c.what << ", tick " << t;
        }
    }
}

// Tone portamento after its target is reached or named again: the periods of the last row. D-4
// reached from C-4 leaves the slide heading towards larger periods; a target named where the
// period already is rests there and heads towards smaller ones.
TEST_F(FullPitch, TonePortamentoAfterItsTarget) {
    struct Turn {
        const char* what;
        std::vector<xm::Row> rows;
        std::array<std::int32_t, 6> periods; // after each tick of the last row
    };
    const xm::Row to_d4 = {{D4, 0, 0, 0x03, 0x08}};
    const Turn cases[] = {
        {"moved above the target, it jumps back at once",
         {{{C4, 1}}, to_d4, {{0, 0, 0, 0x02, 0x08}}, {{0, 0, 0, 0x03, 0x00}}},
         {4640, 4480, 4480, 4480, 4480, 4480}},
        {"moved below the target, it slides back",
         {{{C4, 1}}, to_d4, {{0, 0, 0, 0x01, 0x08}}, {{0, 0, 0, 0x03, 0x00}}},
         {4320, 4352, 4384, 4416, 4448, 4480}},
        {"named where the period is, it rests, then slides back from below",
         {{{C4, 1}}, {{C4, 0, 0, 0x03, 0x08}}, {{0, 0, 0, 0x02, 0x08}}, {{0, 0, 0, 0x03, 0x00}}},
         {4768, 4736, 4704, 4672, 4640, 4608}},
        {"named where the period is, it rests on later ticks",
         {{{C4, 1}}, {{C4, 0, 0, 0x03, 0x08}}},
         {4608, 4608, 4608, 4608, 4608, 4608}},
        {"a new target below the slide turns it round",
         {{{C4, 1}}, {{D4, 0, 0, 0x03, 0x02}}, {{xm::note("B-3"), 0, 0, 0x03, 0x00}}},
         {4568, 4576, 4584, 4592, 4600, 4608}},
    };
    for (const Turn& c : cases) {
        load(full_song(c.rows));
        rows(static_cast<int>(c.rows.size()) - 1);
        for (int t = 0; t < 6; ++t) {
            tick();
            EXPECT_EQ(channel(0).out_period, c.periods[t]) << c.what << ", tick " << t;
        }
    }
}

TEST_F(FullPitch, VibratoEndsWithItsRow) {
    load(full_song({{{C4, 1, 0, 0x04, 0x48}}, {}}));
    rows(1);
    EXPECT_EQ(channel(0).out_period, 4671);
    tick();
    EXPECT_EQ(channel(0).out_period, 4608);
}

// The volume column's vibrato is heard from its row's first tick, where its waveform stands, and
// moves on from the second; the note's own pitch comes back on the first tick without it.
TEST_F(FullPitch, VolumeColumnVibratoFromTheFirstTickAndBackAfter) {
    // A4: speed 16; B8 and B0: vibrato at depth 8, then at the depth kept.
    load(full_song({{{C4, 1, 0xA4}}, {{0, 0, 0xB8}}, {{0, 0, 0xB0}}, {}}));
    rows(1);
    const std::int32_t expected[] = {4608, 4608, 4632, 4653, 4666, 4671, // phases 0 to 80
                                     4666, 4666, 4653, 4632, 4608, 4584, // 80 again, on to 144
                                     4608};
    for (std::int32_t period : expected) {
        tick();
        EXPECT_EQ(channel(0).out_period, period);
    }
}

// With 18 ticks a row the counter starts above the 16 entries of the arpeggio order and reads on
// into the vibrato table: 17 gives the third note, 16 none, then the order as usual.
TEST_F(FullPitch, ArpeggioBeyondSixteenTicks) {
    load(full_song({{{C4, 1}}, {{0, 0, 0, 0x00, 0x47}}}, 1, 18));
    rows(1);
    const std::int32_t expected[] = {4608, 4160, 4608, 4608, 4160};
    for (std::int32_t period : expected) {
        tick();
        EXPECT_EQ(channel(0).out_period, period);
    }
}

// A note its sample transposes is played from a semitone below C-0 up to B-9; beyond, it is
// ignored.
TEST_F(FullPitch, TransposedNotesAtTheEdgesOfTheRange) {
    struct Edge {
        std::int8_t relative_note;
        std::uint8_t note;
        std::int32_t period; // 0: the note is ignored
    };
    const Edge cases[] = {
        {-1, xm::note("C-0"), 7680 + 64},
        {-2, xm::note("C-0"), 0},
        {23, xm::note("B-7"), 7680 - 64 * 118},
        {24, xm::note("B-7"), 0},
    };
    for (const Edge& c : cases) {
        xm::Song song = full_song({{{c.note, 1}}});
        song.instruments[0].samples[0].relative_note = c.relative_note;
        load(song);
        tick();
        EXPECT_EQ(channel(0).period, c.period)
            << int{c.relative_note} << " on note " << int{c.note};
    }
}

TEST_F(FullPitch, AmigaTable) {
    xm::Song song = full_song({{{C4, 1}}, {{D4, 1}}, {{0, 0, 0, 0x01, 0x02}}});
    song.flags = 0;
    load(song);
    tick();
    EXPECT_EQ(channel(0).out_period, 1712);
    ticks(6);
    EXPECT_EQ(channel(0).out_period, 1525); // 1712 x 2^(-2/12)
    ticks(6 + 5);
    EXPECT_EQ(channel(0).out_period, 1525 - 5 * 8); // the same 8 a tick as in the linear table
}

// Sine auto-vibrato of depth 8 and rate 64: a quarter turn a tick, falling first, 8 units deep.
TEST_F(FullPitch, AutoVibrato) {
    xm::Song song = full_song({{{C4, 1}}});
    song.instruments[0].vib_depth = 8;
    song.instruments[0].vib_rate = 64;
    load(song);
    const std::int32_t expected[] = {4600, 4608, 4616, 4608, 4600};
    for (std::int32_t period : expected) {
        tick();
        EXPECT_EQ(channel(0).final_period, period);
        EXPECT_EQ(channel(0).out_period, 4608);
    }
}

// A sweep of 4 grows the depth over four ticks.
TEST_F(FullPitch, AutoVibratoSweep) {
    xm::Song song = full_song({{{C4, 1}}});
    song.instruments[0].vib_depth = 8;
    song.instruments[0].vib_rate = 64;
    song.instruments[0].vib_sweep = 4;
    load(song);
    const std::int32_t expected[] = {4606, 4608, 4614, 4608, 4600};
    for (std::int32_t period : expected) {
        tick();
        EXPECT_EQ(channel(0).final_period, period);
    }
}

} // namespace
