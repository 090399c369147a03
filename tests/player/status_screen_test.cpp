// The playing screen's fields and volume bars against video memory.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "player/app/kormain.h"
#include "player/clock/tempo.h"
#include "player/replay/channel.h"
#include "player/song/xm_records.h"
#include "support/fresh_machine.h"
#include "support/song_fixture.h"

namespace {

using namespace korvan;
using namespace testing_support;

// Cells x0..x1 of row y, one character per cell: '#' for a lit cell (0xFE), '.' for a dot (0xFA).
std::string cells(FreshMachine& m, int x0, int x1, int y) {
    std::string out;
    for (int x = x0; x <= x1; ++x) {
        std::uint8_t c = m.char_at(x, y);
        out += c == 0xFE ? '#' : c == 0xFA ? '.' : static_cast<char>(c);
    }
    return out;
}
void fill(FreshMachine& m, int x0, int x1, int y, char c) {
    for (int x = x0; x <= x1; ++x)
        m.dos.video_memory()[(y * 80 + x) * 2] = static_cast<std::uint8_t>(c);
}

class StatusScreen : public testing_support::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        stage_song_header("test song", 4);
        Songpos = 0;
        Row = 0;
        BPM = 124;
        Speed = 5;
        show_mainscreen();
    }
    void TearDown() override {
        machine().set_console_on_screen(false);
        FreshMachine::TearDown();
    }
    // The row's end as the replay publishes it, and the key loop's redraw.
    void update() {
        publish_row_status();
        screen_update();
    }
};

TEST_F(StatusScreen, ShowsTheImageWithTheModuleNameAndBlankFields) {
    EXPECT_EQ(cells(*this, 24, 33, 3), "test song ");
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            bool name = y == 3 && x >= 24 && x < 33;
            if (!name) {
                EXPECT_EQ(char_at(x, y), KORMAIN[(y * 80 + x) * 2]) << x << "," << y;
            }
            EXPECT_EQ(attr_at(x, y), KORMAIN[(y * 80 + x) * 2 + 1]) << x << "," << y;
        }
    }
}

TEST_F(StatusScreen, FieldsShowPositionRowBpmAndSpeed) {
    struct Case {
        int songpos, row, bpm, speed;
        const char *pos_text, *row_text, *bpm_text, *speed_text;
    };
    const Case cases[] = {
        {7, 12, 124, 5, "7  ", "12 ", "125", "6  "},
        {1234, 63, 255, 0, "123", "63 ", "256", "1  "}, // longer numbers show their first digits
        {0, 0, 31, 30, "0  ", "0  ", "32 ", "31 "},     // shorter ones blank what stood there
    };
    for (const Case& c : cases) {
        Songpos = static_cast<word>(c.songpos);
        Row = static_cast<word>(c.row);
        BPM = static_cast<std::uint8_t>(c.bpm);
        Speed = static_cast<std::uint8_t>(c.speed);
        update();
        EXPECT_EQ(cells(*this, 21, 23, 4), c.pos_text);
        EXPECT_EQ(cells(*this, 27, 29, 4), c.row_text);
        EXPECT_EQ(cells(*this, 51, 53, 4), c.bpm_text);
        EXPECT_EQ(cells(*this, 57, 59, 4), c.speed_text);
    }
    EXPECT_EQ(cells(*this, 20, 30, 4), "[0  ]\xF9[0  ]");
    for (int x = 20; x <= 60; ++x) EXPECT_EQ(attr_at(x, 4), KORMAIN[(4 * 80 + x) * 2 + 1]);
}

TEST_F(StatusScreen, BarLengthFollowsTheVolume) {
    struct Case {
        std::int16_t volume;
        int lit;
    };
    const Case cases[] = {{64, 28}, {63, 27}, {32, 14}, {3, 1}, {2, 0}, {0, 0}, {-1, 0}, {-64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        Channel[0].volume = c.volume;
        Channel[1].volume = c.volume;
        update();
        EXPECT_EQ(cells(*this, 10, 39, 5), std::string(30 - c.lit, '.') + std::string(c.lit, '#'));
        EXPECT_EQ(cells(*this, 42, 70, 5), std::string(c.lit, '#') + std::string(29 - c.lit, '.'));
        for (int x = 10; x <= 70; ++x) EXPECT_EQ(attr_at(x, 5), KORMAIN[(5 * 80 + x) * 2 + 1]);
        EXPECT_EQ(cells(*this, 40, 41, 5), "..");
    }
}

// Which bar areas a song of so many channels draws; every other area keeps what it held.
TEST_F(StatusScreen, OnlyTheSongsChannelsHaveBars) {
    for (int channels : {1, 4, 5, 31, 32, 40, 300}) {
        SCOPED_TRACE(channels);
        show_mainscreen();
        xmh.num_channels = static_cast<word>(channels);
        for (Channel_Type& ch : Channel) ch.volume = 64;
        for (int y = 5; y <= 20; ++y) {
            fill(*this, 10, 39, y, 'x');
            fill(*this, 42, 70, y, 'x');
        }
        update();
        for (int c = 0; c < 32; ++c) {
            int y = 5 + c / 2;
            bool left = c % 2 == 0;
            std::string area = left ? cells(*this, 10, 39, y) : cells(*this, 42, 70, y);
            std::string drawn = left ? ".." + std::string(28, '#') : std::string(28, '#') + ".";
            std::string untouched(area.size(), 'x');
            EXPECT_EQ(area, c < channels ? drawn : untouched) << "channel " << c;
        }
        for (int y = 21; y < 25; ++y)
            for (int x = 0; x < 80; ++x) EXPECT_EQ(char_at(x, y), KORMAIN[(y * 80 + x) * 2]);
    }
}

TEST_F(StatusScreen, AVolumeAboveRangeIsReportedAndWaitsForAKey) {
    machine().set_console_on_screen(true);
    xmh.num_channels = 8;
    Songpos = 7;
    Row = 12;
    Channel[3].volume = 70;
    machine().keyboard.type('a');
    machine().keyboard.type('b');
    update();
    EXPECT_EQ(cells(*this, 10, 48, 18), "Problems in Channel 3, Pattern 7 Row 12");
    EXPECT_EQ(cells(*this, 42, 70, 6), std::string(28, '#') + ".")
        << "its bar is limited to its area";
    EXPECT_EQ(dos.getch(), 'b') << "the report takes exactly one key";
}

TEST_F(StatusScreen, ReportsForChannelsFromTenOnGoToTheBottomRow) {
    machine().set_console_on_screen(true);
    xmh.num_channels = 16;
    Channel[12].volume = 65;
    machine().keyboard.type(' ');
    std::string row1 = cells(*this, 0, 79, 1);
    update();
    // Written on row 24; its line feed scrolls the screen up one row, as the console does there.
    EXPECT_EQ(cells(*this, 10, 49, 23), "Problems in Channel 12, Pattern 0 Row 0 ");
    EXPECT_EQ(cells(*this, 0, 79, 0), row1);
}

using ModuleName = testing_support::SongTest;

TEST_F(ModuleName, AFullTwentyCharacterNameShowsNineteen) {
    xm::Song song;
    song.name = "ABCDEFGHIJKLMNOPQRST";
    song.channels = 2;
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(4)};
    load(song);
    show_mainscreen();
    EXPECT_EQ(cells(*this, 24, 43, 3), "ABCDEFGHIJKLMNOPQRS ");
}

} // namespace
