// Where the song stands, and what moves it: korvan_status, korvan_seek, the keys, the master
// volume, and the screens drawn from the status.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library_support.h"

namespace {

using namespace library_test;

struct korvan_status status_of(korvan* k) {
    struct korvan_status s;
    EXPECT_EQ(korvan_status(k, &s), KORVAN_OK);
    return s;
}

// Renders blocks of a hundredth of a second until `done` says so (a minute at most); false when it
// never did.
template <class Done>
bool render_until(korvan* k, Done done) {
    std::vector<std::int16_t> block(2 * rate / 100);
    for (unsigned i = 0; i < 6000; ++i) {
        if (done(status_of(k))) return true;
        if (korvan_render(k, block.data(), rate / 100) <= 0) return false;
    }
    return false;
}

// The sum of squares of the samples of `frames` frames.
double energy(korvan* k, long frames) {
    std::vector<std::int16_t> block(2 * static_cast<std::size_t>(frames));
    const long n = korvan_render(k, block.data(), frames);
    double sum = 0;
    for (long i = 0; i < 2 * n; ++i) sum += double(block[i]) * block[i];
    return sum;
}

// The text of a screen row from column `x` on, `length` cells.
std::string screen_text(const std::vector<std::uint8_t>& cells, int row, int x, int length) {
    std::string text;
    for (int c = x; c < x + length; ++c) text += static_cast<char>(cells[2 * (row * 80 + c)]);
    return text;
}

std::vector<std::uint8_t> screen(korvan* k, int which) {
    std::vector<std::uint8_t> cells(KORVAN_SCREEN_BYTES + 1, 0xAB);
    EXPECT_EQ(korvan_screen(k, which, cells.data()), KORVAN_OK);
    EXPECT_EQ(cells.back(), 0xAB) << "written past the screen";
    cells.pop_back();
    return cells;
}

class Status : public ::testing::TestWithParam<unsigned> {};

INSTANTIATE_TEST_SUITE_P(BothReplays, Status, ::testing::Values(0u, KORVAN_FULL),
                         [](const auto& p) { return p.param ? "full" : "standard"; });

TEST_P(Status, AtTheStartTheSongsHeaderAndNothingPlayedYet) {
    xm::Song song = tune();
    song.tempo = 5;
    song.bpm = 140;
    song.channels = 6;
    Handle k = open_bytes(xm::build(song), GetParam());
    const struct korvan_status s = status_of(k.get());
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(s.pattern, 0);
    EXPECT_EQ(s.speed, 5);
    EXPECT_EQ(s.bpm, 140);
    EXPECT_EQ(s.channels, 6);
    EXPECT_EQ(s.ended, 0);
    EXPECT_EQ(s.master_volume, 240);
    EXPECT_EQ(s.seconds, 0.0);
    // Channels that have played nothing stand where start-up put every voice: in the centre.
    for (int c = 4; c < 6; ++c) EXPECT_EQ(s.channel[c].pan, 128) << c;
    for (int c = 6; c < KORVAN_MAX_CHANNELS; ++c) {
        EXPECT_EQ(s.channel[c].note, 0);
        EXPECT_EQ(s.channel[c].instrument, 0);
        EXPECT_EQ(s.channel[c].volume, 0);
    }
}

// The tune's first row: channel 0 starts note 37 with instrument 1 at volume 0x10, channel 1 pans
// to 0x60; on row 1 channel 1 starts note 45 with instrument 2 at 0x18.
TEST_P(Status, ChannelsShowTheRowsHeard) {
    Handle k = open_bytes(xm::build(tune()), GetParam());
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.channel[0].note != 0; }));
    struct korvan_status s = status_of(k.get());
    EXPECT_EQ(s.row, 1) << "one past the row read, as the screen counts";
    EXPECT_EQ(s.channel[0].note, 37);
    EXPECT_EQ(s.channel[0].instrument, 1);
    EXPECT_EQ(s.channel[0].volume, 0x10);
    EXPECT_EQ(s.channel[0].pan, 128);
    EXPECT_EQ(s.channel[1].pan, 0x60);
    EXPECT_EQ(s.channel[1].note, 0);
    ASSERT_TRUE(render_until(k.get(), [](const auto& st) { return st.row == 2; }));
    s = status_of(k.get());
    EXPECT_EQ(s.channel[1].note, 45);
    EXPECT_EQ(s.channel[1].instrument, 2);
    EXPECT_EQ(s.channel[1].volume, 0x18);
    EXPECT_EQ(s.channel[0].note, 37) << "the last note started stays";
}

// A row lasts speed x 2.5 / BPM seconds (one BPM less in the default replay), and the positions
// follow the order list.
TEST_P(Status, PositionAndTimeMoveOnTogether) {
    const bool full = GetParam() == KORVAN_FULL;
    Handle k = open_bytes(xm::build(tune()), GetParam());
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.row == 5; }));
    const double start = status_of(k.get()).seconds;
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.order == 2 && s.row == 5; }));
    const struct korvan_status s = status_of(k.get());
    EXPECT_EQ(s.pattern, 2);
    EXPECT_NEAR(s.seconds - start, 64 * 6 * 2.5 / (full ? 125 : 124), 0.011);
    ASSERT_TRUE(render_until(k.get(), [](const auto& st) { return st.order == 3; }));
    EXPECT_EQ(status_of(k.get()).pattern, 1);
}

TEST_P(Status, SpeedAndTempoAsTheSongSetsThem) {
    xm::Song song = tune();
    song.patterns[1].rows[0][0] = {.effect = 0x0F, .param = 3};
    song.patterns[1].rows[0][1] = {.effect = 0x0F, .param = 150};
    Handle k = open_bytes(xm::build(song), GetParam());
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.order == 1 && s.row == 2; }));
    const struct korvan_status s = status_of(k.get());
    EXPECT_EQ(s.speed, 3);
    EXPECT_EQ(s.bpm, 150);
}

// Each position of the order list, then on to the end, which comes where the song is back at the
// position it was sent to.
TEST_P(Status, SeekGoesToThePositionAndCountsTheTimeThroughFromThere) {
    const std::vector<std::uint8_t> bytes = xm::build(tune());
    Handle once = open_bytes(bytes, GetParam());
    const double song_seconds = render_all(once.get()).size() / 2.0 / rate;
    const int patterns[] = {0, 1, 2, 1};
    for (unsigned order = 0; order < 4; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        Handle k = open_bytes(bytes, GetParam());
        std::vector<std::int16_t> block(2 * rate);
        ASSERT_EQ(korvan_render(k.get(), block.data(), rate / 2), long{rate / 2});
        ASSERT_EQ(korvan_seek(k.get(), order), KORVAN_OK);
        const double sought = status_of(k.get()).seconds;
        ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.row == 1; }));
        EXPECT_EQ(status_of(k.get()).order, static_cast<int>(order));
        EXPECT_EQ(status_of(k.get()).pattern, patterns[order]);
        render_all(k.get());
        const struct korvan_status end = status_of(k.get());
        EXPECT_EQ(end.ended, 1);
        EXPECT_EQ(end.order, static_cast<int>(order));
        // Once through, with the rest of the row that played when the seek came.
        EXPECT_NEAR(end.seconds - sought, song_seconds, 0.25);
    }
}

TEST_P(Status, SeekAfterTheEndPlaysAgainAndPastTheListIsRefused) {
    Handle k = open_bytes(xm::build(tune()), GetParam());
    render_all(k.get());
    EXPECT_EQ(korvan_seek(k.get(), 4), KORVAN_ERANGE);
    EXPECT_EQ(korvan_seek(k.get(), 1000000), KORVAN_ERANGE);
    EXPECT_EQ(status_of(k.get()).ended, 1) << "a refused seek changes nothing";
    ASSERT_EQ(korvan_seek(k.get(), 3), KORVAN_OK);
    EXPECT_EQ(status_of(k.get()).ended, 0);
    std::vector<std::int16_t> block(2 * rate);
    EXPECT_EQ(korvan_render(k.get(), block.data(), rate), long{rate});
}

// 'v' ahead by one position at the end of the row playing; 'z' back by two.
TEST_P(Status, SkipKeysMoveThroughTheOrderList) {
    Handle k = open_bytes(xm::build(tune()), GetParam());
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.row == 3; }));
    ASSERT_EQ(korvan_key(k.get(), 'v'), KORVAN_OK);
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.row == 1; }));
    EXPECT_EQ(status_of(k.get()).order, 1);
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.order == 3 && s.row == 3; }));
    ASSERT_EQ(korvan_key(k.get(), 'z'), KORVAN_OK);
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.row == 1; }));
    EXPECT_EQ(status_of(k.get()).order, 1);
}

TEST_P(Status, MasterVolumeByValueAndByKey) {
    const std::vector<std::uint8_t> bytes = xm::build(tune());
    Handle loud = open_bytes(bytes, GetParam());
    Handle quiet = open_bytes(bytes, GetParam());
    Handle silent = open_bytes(bytes, GetParam());
    ASSERT_EQ(korvan_set_master_volume(quiet.get(), 120), KORVAN_OK);
    ASSERT_EQ(korvan_set_master_volume(silent.get(), 0), KORVAN_OK);
    EXPECT_EQ(korvan_set_master_volume(quiet.get(), 256), KORVAN_EINVAL);
    EXPECT_EQ(status_of(quiet.get()).master_volume, 120);
    // The full replay has read the first row as the song opened: it sounds at the volume before.
    for (korvan* k : {loud.get(), quiet.get(), silent.get()}) energy(k, rate / 10);
    const double e_loud = energy(loud.get(), 2 * rate), e_quiet = energy(quiet.get(), 2 * rate);
    EXPECT_GT(e_loud, 0);
    EXPECT_LT(e_quiet, e_loud / 2);
    EXPECT_GT(e_quiet, 0);
    EXPECT_EQ(energy(silent.get(), 2 * rate), 0.0);

    // The keys step by 10 and stop at 250 and 10.
    const struct Case {
        unsigned from;
        int key;
        int presses;
        int after;
    } cases[] = {{240, '+', 1, 250}, {240, '+', 3, 250}, {240, '-', 1, 230},
                 {30, '-', 5, 10},   {255, '+', 1, 255}, {240, 'q', 1, 240}};
    for (const Case& c : cases) {
        ASSERT_EQ(korvan_set_master_volume(loud.get(), c.from), KORVAN_OK);
        for (int i = 0; i < c.presses; ++i) ASSERT_EQ(korvan_key(loud.get(), c.key), KORVAN_OK);
        EXPECT_EQ(status_of(loud.get()).master_volume, c.after)
            << c.from << " " << char(c.key) << " x" << c.presses;
    }
}

// The playing screen has the song's name, its fields and a bar per channel as the status says; the
// information screen is the same whatever the song.
TEST_P(Status, ScreensShowTheSong) {
    xm::Song song = tune();
    song.name = "screen named song";
    Handle k = open_bytes(xm::build(song), GetParam());
    ASSERT_TRUE(render_until(k.get(), [](const auto& s) { return s.order == 2 && s.row == 7; }));
    const struct korvan_status s = status_of(k.get());
    const std::vector<std::uint8_t> cells = screen(k.get(), KORVAN_SCREEN_PLAYING);
    EXPECT_EQ(screen_text(cells, 3, 24, 17), "screen named song");
    EXPECT_EQ(screen_text(cells, 4, 21, 3), "2  ");
    EXPECT_EQ(screen_text(cells, 4, 27, 3), "7  ");
    EXPECT_EQ(screen_text(cells, 4, 51, 3), "125");
    EXPECT_EQ(screen_text(cells, 4, 57, 3), "6  ");
    // Channel 0's bar ends at column 39 on row 5, channel 1's starts at column 42.
    const auto lit = [&](int row, int x, int length) {
        const std::string text = screen_text(cells, row, x, length);
        return static_cast<int>(std::count(text.begin(), text.end(), '\xFE'));
    };
    EXPECT_EQ(lit(5, 10, 30), s.channel[0].volume * 28 / 64);
    EXPECT_EQ(lit(5, 42, 29), s.channel[1].volume * 28 / 64);
    EXPECT_GT(s.channel[0].volume + s.channel[1].volume, 0);
    for (int attribute = 1; attribute < KORVAN_SCREEN_BYTES; attribute += 2)
        EXPECT_LT(cells[attribute], 0x80) << "no blinking cell";

    const std::vector<std::uint8_t> info = screen(k.get(), KORVAN_SCREEN_INFO);
    EXPECT_NE(screen_text(info, 6, 0, 80).find("K O R V A N"), std::string::npos);
    Handle other = open_file(demo_path(), GetParam());
    EXPECT_EQ(screen(other.get(), KORVAN_SCREEN_INFO), info);
    EXPECT_NE(screen(other.get(), KORVAN_SCREEN_PLAYING), cells);
}

} // namespace
