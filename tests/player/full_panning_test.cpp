// The full replay's panning, 0 (left) to 255 (right) with 128 the centre, tick by tick over the
// effect's row (speed 6), and how the panning envelope moves it.
#include <gtest/gtest.h>

#include <array>

#include "player/full/full_state.h"
#include "support/full_replay.h"

namespace {

using testing_support::full_song;
using FullPanning = testing_support::FullReplaySong;

const std::uint8_t C4 = xm::note("C-4");

struct Case {
    const char* what;
    xm::Entry row; // after a row with C-4 and the sample's centre panning
    std::array<int, 6> pans;
};

TEST_F(FullPanning, EffectsTickByTick) {
    const Case cases[] = {
        {"8", {0, 0, 0, 0x08, 0x40}, {64, 64, 64, 64, 64, 64}},
        {"E8 shifts its digit", {0, 0, 0, 0x0E, 0x8C}, {192, 192, 192, 192, 192, 192}},
        {"volume column C-F shifts too: 240, not 255",
         {0, 0, 0xCF},
         {240, 240, 240, 240, 240, 240}},
        {"P slides right on ticks 1..5", {0, 0, 0, 25, 0x20}, {128, 130, 132, 134, 136, 138}},
        {"P slides left", {0, 0, 0, 25, 0x03}, {128, 125, 122, 119, 116, 113}},
        {"volume column D3", {0, 0, 0xD3}, {128, 125, 122, 119, 116, 113}},
        {"volume column D0 pans hard left after tick 0", {0, 0, 0xD0}, {128, 0, 0, 0, 0, 0}},
        {"volume column E0 does nothing", {0, 0, 0xE0}, {128, 128, 128, 128, 128, 128}},
        {"a delayed note takes the volume column's panning on its tick",
         {C4, 0, 0xC4, 0x0E, 0xD2},
         {128, 128, 64, 64, 64, 64}},
        {"a delayed key-off with an instrument too",
         {xm::key_off, 1, 0xC4, 0x0E, 0xD2},
         {128, 128, 64, 64, 64, 64}},
        {"a delayed key-off alone does not",
         {xm::key_off, 0, 0xC4, 0x0E, 0xD2},
         {128, 128, 128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        load(full_song({{{C4, 1}}, {c.row}}));
        rows(1);
        for (int t = 0; t < 6; ++t) {
            tick();
            EXPECT_EQ(channel(0).final_pan, c.pans[t]) << c.what << ", tick " << t;
        }
    }
}

// The envelope moves the panning within the room it has towards the nearer side.
TEST_F(FullPanning, EnvelopeMovesWithinTheRoomLeft) {
    struct EnvelopeCase {
        int pan;
        int envelope;
        int expected;
    };
    const EnvelopeCase cases[] = {
        {128, 0, 0}, {128, 64, 256 - 1}, {192, 0, 128}, {64, 64, 128}, {64, 32, 64}, {0, 64, 0},
    };
    for (const EnvelopeCase& c : cases) {
        xm::Song song = full_song({{{C4, 1, 0, 0x08, static_cast<std::uint8_t>(c.pan)}}});
        song.instruments[0].panning_envelope = {{{0, static_cast<std::uint16_t>(c.envelope)},
                                                 {10, static_cast<std::uint16_t>(c.envelope)}},
                                                0,
                                                0,
                                                0,
                                                xm::env_on};
        load(song);
        tick();
        EXPECT_EQ(channel(0).final_pan, c.expected) << c.pan << " with " << c.envelope;
    }
}

} // namespace
