// How the full replay moves through the song: the first row at once, breaks to a row given in
// decimal, jumps, pattern loops and row delays, speed and tempo, and the order list's end.
#include <gtest/gtest.h>

#include <vector>

#include "player/clock/tempo.h"
#include "player/full/full_player.h"
#include "player/full/full_state.h"
#include "player/info/song_walk.h"
#include "player/replay/channel.h"
#include "support/full_replay.h"

namespace {

using testing_support::full_song;

const std::uint8_t C4 = xm::note("C-4");

// A song of `patterns` patterns of `rows` rows each, played in order, with these cells set
// (pattern, row, channel, cell).
struct Placed {
    int pattern, row, channel;
    xm::Entry entry;
};
xm::Song song_with(int patterns, int rows, std::vector<Placed> cells, std::uint16_t speed = 1) {
    xm::Song s = full_song({}, 2, speed);
    s.patterns.assign(patterns, xm::Pattern::blank(rows));
    s.orders.clear();
    for (int p = 0; p < patterns; ++p) s.orders.push_back(static_cast<std::uint8_t>(p));
    for (const Placed& c : cells) {
        xm::Row& row = s.patterns[c.pattern].rows[c.row];
        row.resize(2);
        row[c.channel] = c.entry;
    }
    return s;
}

class FullPosition : public testing_support::FullReplaySong {
protected:
    // The (order position, row) that each of `count` ticks starts from, at speed 1.
    std::vector<std::pair<int, int>> rows_read(int count) {
        std::vector<std::pair<int, int>> read;
        for (int i = 0; i < count; ++i) {
            int position = song.position, row = song.row;
            replay_tick();
            read.emplace_back(position, row);
        }
        return read;
    }
};

TEST_F(FullPosition, TheFirstRowSoundsOnTheFirstTick) {
    load(full_song({{{C4, 1}}}));
    tick();
    EXPECT_EQ(voice_of(0).control & 0x03, 0); // running
    EXPECT_EQ(status.row, 1);
}

TEST_F(FullPosition, MovesThroughTheSong) {
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        xm::Song song;
        P read;
    };
    const Case cases[] = {
        {"D takes its row in decimal",
         song_with(2, 16, {{0, 0, 0, {0, 0, 0, 0x0D, 0x12}}}),
         {{0, 0}, {1, 12}, {1, 13}}},
        {"D63 is the last row a break reaches",
         song_with(2, 80, {{0, 0, 0, {0, 0, 0, 0x0D, 0x63}}}),
         {{0, 0}, {1, 63}, {1, 64}}},
        {"D past 63 goes to row 0",
         song_with(2, 80, {{0, 0, 0, {0, 0, 0, 0x0D, 0x64}}}),
         {{0, 0}, {1, 0}, {1, 1}}},
        {"B and D on one row: the jump's position, the break's row",
         song_with(3, 8, {{0, 0, 0, {0, 0, 0, 0x0B, 2}}, {0, 0, 1, {0, 0, 0, 0x0D, 0x05}}}),
         {{0, 0}, {2, 5}, {2, 6}}},
        {"B alone goes to row 0",
         song_with(3, 8, {{0, 1, 0, {0, 0, 0, 0x0B, 2}}}),
         {{0, 0}, {0, 1}, {2, 0}}},
        {"E6x loops x more times",
         song_with(1, 4, {{0, 1, 0, {0, 0, 0, 0x0E, 0x60}}, {0, 2, 0, {0, 0, 0, 0x0E, 0x62}}}),
         {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {0, 3}}},
        // The loop's row stays for the next pattern change (kept as the tracker has it).
        {"after a loop the next pattern starts at the loop's row",
         song_with(2, 3, {{0, 1, 0, {0, 0, 0, 0x0E, 0x60}}, {0, 2, 0, {0, 0, 0, 0x0E, 0x61}}}),
         {{0, 0}, {0, 1}, {0, 2}, {0, 1}, {0, 2}, {1, 1}, {1, 2}}},
        // The row is read once and lasts three times as long.
        {"EE2 plays its row three times",
         song_with(1, 3, {{0, 0, 0, {0, 0, 0, 0x0E, 0xE2}}}),
         {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 2}}},
        {"the end goes to the restart position",
         [] {
             xm::Song s = song_with(3, 1, {});
             s.restart = 1;
             return s;
         }(),
         {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        load(c.song);
        P read = rows_read(static_cast<int>(c.read.size()));
        EXPECT_EQ(read, c.read) << c.what;
    }
}

// The song report walks the song by the rules the full replay plays it by: the rows it visits are
// the rows the replay reads, in the same order, and its length is the replay's ticks added up.
TEST_F(FullPosition, TheSongWalkVisitsWhatThePlayReads) {
    struct Case {
        const char* what;
        xm::Song song;
    };
    auto short_second = [](xm::Song s) {
        s.patterns[1] = xm::Pattern::blank(4);
        return s;
    };
    auto header = [](xm::Song s, std::uint16_t speed, std::uint16_t bpm) {
        s.tempo = speed;
        s.bpm = bpm;
        return s;
    };
    const Case cases[] = {
        {"a break to a row the next pattern lacks",
         short_second(song_with(3, 16, {{0, 2, 0, {0, 0, 0, 0x0D, 0x10}}}, 2))},
        {"a header speed and tempo of 0", header(song_with(2, 4, {}), 0, 0)},
        {"a speed and tempo above the range", header(song_with(2, 4, {}), 40, 300)},
        {"tempo changes between whole frames",
         song_with(2, 4, {{0, 1, 0, {0, 0, 0, 0x0F, 0x83}}, {1, 0, 1, {0, 0, 0, 0x0F, 0x04}}}, 3)},
        {"a pattern loop and a pattern delay", song_with(2, 4,
                                                         {{0, 1, 0, {0, 0, 0, 0x0E, 0x60}},
                                                          {0, 2, 0, {0, 0, 0, 0x0E, 0x62}},
                                                          {1, 1, 1, {0, 0, 0, 0x0E, 0xE3}}},
                                                         2)},
        {"a break on a channel past the 32 played",
         [] {
             xm::Song s = song_with(2, 4, {}, 2);
             s.channels = 34;
             s.patterns[0].rows[1].resize(34);
             s.patterns[0].rows[1][33] = {0, 0, 0, 0x0D, 0x02};
             return s;
         }()},
        {"a jump and a break on one row",
         song_with(3, 8, {{0, 3, 0, {0, 0, 0, 0x0B, 2}}, {0, 3, 1, {0, 0, 0, 0x0D, 0x05}}}, 2)},
    };
    for (const Case& c : cases) {
        load(c.song);
        std::vector<std::pair<int, int>> walked;
        const korvan::info::WalkResult walk =
            korvan::info::walk_song(song_data(), [&](const korvan::info::RowVisit& v) {
                walked.emplace_back(v.order, v.row);
            });
        std::vector<std::pair<int, int>> read;
        double seconds = 0;
        while (read.size() < walked.size() || (song.timer != 1 || song.repeating())) {
            if (song.timer == 1 && !song.repeating()) read.emplace_back(song.position, song.row);
            replay_tick();
            seconds += tick_seconds();
            ASSERT_LT(read.size(), 1000u) << c.what;
        }
        EXPECT_EQ(read, walked) << c.what;
        EXPECT_NEAR(seconds, walk.seconds, 1e-9) << c.what;
    }
}

TEST_F(FullPosition, RowDelayKeepsTheNotes) {
    load(song_with(1, 3, {{0, 0, 0, {C4, 1, 0, 0x0E, 0xE2}}}, 2));
    tick();
    log().clear();
    ticks(5);
    EXPECT_EQ(testing_support::voice_control_writes(log(), 0x08), 0); // no voice started again
}

// The header's speed and tempo as played: 0 is the tracker's default, the rest held inside what a
// row can take; a tick is whole frames at 48 kHz (131 BPM: 916 frames, not 916.03).
TEST_F(FullPosition, HeaderSpeedAndTempoAsPlayed) {
    struct Header {
        std::uint16_t speed, bpm;
        int played_speed, played_bpm;
        double tick_seconds;
    };
    const Header cases[] = {
        {0, 0, 6, 125, 960 / 48000.0},     {40, 300, 31, 255, 470 / 48000.0},
        {3, 20, 3, 32, 3750 / 48000.0},    {1, 131, 1, 131, 916 / 48000.0},
        {31, 255, 31, 255, 470 / 48000.0},
    };
    for (const Header& c : cases) {
        xm::Song s = song_with(1, 2, {});
        s.tempo = c.speed;
        s.bpm = c.bpm;
        load(s);
        EXPECT_EQ(song.speed, c.played_speed) << c.speed;
        EXPECT_EQ(song.bpm, c.played_bpm) << c.bpm;
        EXPECT_DOUBLE_EQ(tick_seconds(), c.tick_seconds) << c.bpm;
    }
}

TEST_F(FullPosition, SpeedAndTempo) {
    load(song_with(1, 4, {{0, 0, 0, {0, 0, 0, 0x0F, 3}}, {0, 0, 1, {0, 0, 0, 0x0F, 0x50}}}, 6));
    tick();
    EXPECT_EQ(song.speed, 3);
    EXPECT_EQ(song.bpm, 0x50);
    EXPECT_EQ(status.bpm, 0x50);
    EXPECT_EQ(status.speed, 3);
    ticks(2);
    EXPECT_EQ(song.row, 1); // three ticks made the row
}

} // namespace

namespace {

// A break to a row far beyond the pattern's data reads no further than the data: the rows past it
// are empty.
TEST_F(FullPosition, BreakFarIntoAShortPatternReadsOnlyItsData) {
    xm::Song s = song_with(2, 1, {{0, 0, 0, {0, 0, 0, 0x0D, 0x63}}});
    s.channels = 4000;
    s.patterns[1].number_of_rows = 60000;
    load(s);
    ticks(3);
    EXPECT_EQ(song.position, 1);
    EXPECT_EQ(song.row, 63 + 2);
}

} // namespace
