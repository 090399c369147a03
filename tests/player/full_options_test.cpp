// --full on the command line: the full replay for start-up, with every other option as before.
#include <gtest/gtest.h>

#include <vector>

#include "pc/dos.h"
#include "player/app/options.h"
#include "player/full/full_player.h"
#include "support/full_replay.h"

namespace {

korvan::Options parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "korvan");
    return korvan::parse_options(static_cast<int>(arguments.size()), arguments.data());
}

TEST(FullOption, StandsAloneAmongTheOthers) {
    korvan::Options o = parse({"song.xm", "--render", "out.wav", "--full", "--seconds=2"});
    EXPECT_TRUE(o.full);
    EXPECT_EQ(o.render_path, "out.wav");
    EXPECT_EQ(o.seconds, 2.0);
    EXPECT_EQ(o.error, "");
    EXPECT_FALSE(parse({"song.xm", "--render", "out.wav"}).full);
    // Only the option itself: a value after it is an argument of its own, and ignored.
    EXPECT_FALSE(parse({"song.xm", "--full=yes"}).full);
    EXPECT_FALSE(parse({"--full"}).full); // the first argument is the module's name
}

using FullStartUp = testing_support::FullReplaySong;

// Start-up with the full replay chosen runs the full replay's clock; without it, the standard one.
TEST_F(FullStartUp, StartUpTakesTheReplayChosen) {
    xm::TempFile song(xm::build(testing_support::full_song({{{xm::note("C-4"), 1}}})));
    const pc::InterruptHandler full_clock =
        pc::handler_of<&korvan::full::FullReplay::full_timer_rtn>(
            static_cast<korvan::full::FullReplay*>(this));
    for (bool full : {true, false}) {
        choose_replay(full ? korvan::ReplayChoice::full : korvan::ReplayChoice::standard);
        start_up(song.path().c_str());
        EXPECT_EQ(dos.get_vector(0x1C) == full_clock, full);
        // The first row sounds at once with --full only: the voice holds the sample's loop.
        EXPECT_EQ(card().voice(0).loop_end != 0, full);
        shut_down();
        clear_song();
        machine().power_on({0x220});
    }
}

} // namespace
