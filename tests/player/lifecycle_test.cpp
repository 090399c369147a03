// Start-up in its order and shutdown with the clock removed before the card is silenced, as the
// bus record shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "player/app/kormain.h"
#include "player/clock/tempo.h"
#include "player/clock/timer.h"
#include "player/replay/channel.h"
#include "player/song/song_memory.h"
#include "support/before_start_up.h"
#include "support/screen_song.h"
#include "support/xm_builder.h"

namespace {

using namespace korvan;

constexpr std::uint16_t pit_control = 0x43;
constexpr std::uint16_t mix_control = 0x220;
constexpr std::uint16_t register_select = 0x323;

class Lifecycle : public testing_support::BeforeStartUp {
protected:
    // Index of the first access from `from` on that matches, or -1.
    int find(std::size_t from, std::uint16_t port, int value = -1) {
        for (std::size_t i = from; i < log().size(); ++i) {
            const pc::PortAccess& a = log()[i];
            if (a.port == port && a.direction == pc::PortDirection::Out &&
                (value < 0 || a.value == value))
                return static_cast<int>(i);
        }
        return -1;
    }
    int find_last(std::uint16_t port, int value = -1) {
        int last = -1;
        for (int i = find(0, port, value); i >= 0;
             i = find(static_cast<std::size_t>(i) + 1, port, value))
            last = i;
        return last;
    }
};

TEST_F(Lifecycle, StartsInOrderAndStopsTheClockBeforeTheCard) {
    xm::Song song = testing_support::screen_song();
    song.bpm = 100;
    song.tempo = 5;
    xm::TempFile file(xm::build(song));
    dos::InterruptHandler bios_tick = dos.get_vector(0x1C);
    start_up(file.path().c_str());

    // Output off first, the 32 pannings, then the clock, then output on.
    int output_off = find(0, mix_control, 3);
    int last_panning = find_last(register_select, 0x0C);
    int clock = find(0, pit_control);
    int output_on = find_last(mix_control, 1);
    ASSERT_GE(output_off, 0);
    EXPECT_LT(output_off, last_panning);
    EXPECT_LT(last_panning, clock);
    EXPECT_LT(clock, output_on);
    int pannings = 0;
    for (int i = find(0, register_select, 0x0C); i >= 0; i = find(i + 1u, register_select, 0x0C)) {
        ++pannings;
        EXPECT_EQ(log()[i + 1].value, 8) << "the centre of 0..15";
    }
    EXPECT_EQ(pannings, 32);
    EXPECT_EQ(BPM, 99);
    EXPECT_EQ(Speed, 4);
    EXPECT_NE(dos.get_vector(0x1C), bios_tick);

    // The playing screen afresh: the image, the name, blank fields, the cursor home.
    EXPECT_EQ(std::memcmp(dos.video_memory() + 4 * 160, KORMAIN.data() + 4 * 160, 160), 0);
    EXPECT_EQ(dos.video_memory()[3 * 160 + 24 * 2], 's') << "the name from column 24";
    EXPECT_EQ(dos.bios_cursor_row(), 0);
    EXPECT_EQ(dos.bios_cursor_column(), 0);

    run_frames(48000); // a second of song
    EXPECT_EQ(row_changed, 1);
    word row = Row;

    log().clear();
    shut_down();
    int last_clock_write = find_last(0x40);
    int first_card_write = -1;
    for (std::size_t i = 0; i < log().size() && first_card_write < 0; ++i)
        if (log()[i].port >= 0x220) first_card_write = static_cast<int>(i);
    ASSERT_GE(last_clock_write, 0);
    EXPECT_LT(last_clock_write, first_card_write) << "the clock goes before the card is silenced";
    EXPECT_EQ(dos.get_vector(0x1C), bios_tick) << "the vector as it was before";
    EXPECT_EQ(find_last(mix_control, 3), static_cast<int>(log().size()) - 1) << "output off last";

    run_frames(48000);
    EXPECT_EQ(Row, row) << "no row after shutdown";
}

} // namespace
