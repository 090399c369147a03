// The volume column, once per row, on builder songs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "player/replay/channel.h"
#include "support/replay_song.h"

namespace {

using namespace korvan;
using testing_support::song_of;
using VolumeColumn = testing_support::ReplaySong;

const std::uint8_t C4 = xm::note("C-4");

TEST_F(VolumeColumn, CommandsOnVolumeAndPanning) {
    struct Case {
        std::uint8_t setup_effect, setup_param; // on the note row before
        std::uint8_t setup_volume;              // volume column of the note row
        std::uint8_t command;
        int volume;  // afterwards; the card gets it when `sent`
        int pan_val; // afterwards; -1: the card's panning is not touched
        bool sent;
    };
    const Case cases[] = {
        {0, 0, 0x3A, 0x50, 64, 32, true},
        {0, 0, 0x3A, 0x10, 0, 32, true},
        {0, 0, 0x3A, 0x51, 42, 32, false},
        {0, 0, 0x42, 0x61, 46, 32, true},
        {0, 0, 0x42, 0x6F, 0, 32, true},
        {0, 0, 0x1A, 0x7F, 64, 32, true},
        {0, 0, 0x42, 0x85, 45, 32, true},
        {0, 0, 0x4C, 0x9F, 64, 32, true},
        {0, 0, 0x42, 0x80, 50, 32, true},
        // panning on the 0..64 scale, slides by one
        {0, 0, 0x42, 0xC0, 50, 0, false},
        {0, 0, 0x42, 0xCF, 50, 60, false},
        {0x08, 0xFC, 0x42, 0xE0, 50, 63, false},
        {0x08, 0xFC, 0x42, 0xE1, 50, 64, false},
        {0x08, 0x04, 0x42, 0xD1, 50, 0, false},
        {0x08, 0x80, 0x42, 0xD5, 50, 27, false},
        // vibrato and tone portamento in the column are not supported
        {0, 0, 0x42, 0xA5, 50, 32, false},
        {0, 0, 0x42, 0xB5, 50, 32, false},
        {0, 0, 0x42, 0xF5, 50, 32, false},
        {0, 0, 0x42, 0x0F, 50, 32, false},
    };
    for (const Case& c : cases) {
        load(song_of(
            {{{C4, 1, c.setup_volume, c.setup_effect, c.setup_param}}, {{0, 0, c.command}}}));
        read_row();
        std::uint8_t pan_before = card().voice(0).pan;
        log().clear();
        read_row();
        std::string what = "command " + std::to_string(c.command);
        EXPECT_EQ(Channel[0].volume, c.volume) << what;
        EXPECT_EQ(Channel[0].pan_val, c.pan_val) << what;
        bool pans = c.command >= 0xC0 && c.command <= 0xEF;
        EXPECT_EQ(card().voice(0).pan, pans ? std::min(c.pan_val / 4, 15) : pan_before) << what;
        if (c.sent) {
            EXPECT_EQ(volume_index(0), c.volume) << what;
        }
        EXPECT_EQ(log().empty(), !c.sent && !pans) << what;
    }
}

// A sample's default volume may lie above 64. An up slide limits it to 64 even with a step of 0;
// a down slide has no upper limit to apply, so a step of 0 leaves it where it was.
TEST_F(VolumeColumn, UpSlidesLimitTheVolumeWhateverTheStep) {
    struct Case {
        std::uint8_t sample_volume;
        std::uint8_t command;
        int volume;
    };
    const Case cases[] = {
        {80, 0x70, 64}, {80, 0x90, 64}, {255, 0x70, 64}, {65, 0x90, 64}, {80, 0x71, 64},
        {80, 0x9F, 64}, {80, 0x60, 80}, {80, 0x80, 80},  {80, 0x61, 76}, {80, 0x81, 79},
        {64, 0x70, 64}, {40, 0x70, 40}, {40, 0x90, 40},
    };
    for (const Case& c : cases) {
        xm::Song song = song_of({{{C4, 1}}, {{0, 0, c.command}}});
        song.instruments[0] = testing_support::plain_instrument(c.sample_volume);
        load(song);
        read_row();
        ASSERT_EQ(Channel[0].volume, c.sample_volume) << "the sample's volume, as it comes";
        read_row();
        std::string what =
            std::to_string(c.sample_volume) + ", command " + std::to_string(c.command);
        EXPECT_EQ(Channel[0].volume, c.volume) << what;
        EXPECT_EQ(volume_index(0), c.volume) << what;
        EXPECT_EQ(Channel[0].veffect, 0) << what;
    }
}

TEST_F(VolumeColumn, TheEffectOfTheSameEntryActsAfterIt) {
    load(song_of({{{C4, 1, 0x40, 0x0C, 0x10}}, {{0, 0, 0x20, 0x0A, 0x01}}}));
    read_row();
    EXPECT_EQ(Channel[0].volume, 0x10);
    read_row();
    EXPECT_EQ(Channel[0].volume, 0x10 - 1);
    EXPECT_EQ(volume_index(0), 0x10 - 1);
}

} // namespace
