// The keys of the playing screen, typed into the PC keyboard queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/shell.h"
#include "player/app/korinfo.h"
#include "player/app/kormain.h"
#include "player/gf1/gus.h"
#include "player/replay/channel.h"
#include "player/song/xm_records.h"
#include "support/fresh_machine.h"

namespace {

using namespace korvan;

class KeyLoop : public testing_support::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        stage_song_header("keys", 2);
        Mastervolume = 240;
        Songpos = 3;
        Break_The_Pattern = 0;
        row_changed = 0;
        shells_started = 0;
        machine().shell = {[] { ++shells_started; }, {}};
        show_mainscreen();
    }
    void TearDown() override {
        machine().keyboard.set_feeder(nullptr);
        machine().shell = {};
        FreshMachine::TearDown();
    }
    bool screen_is(const picture::Image& image) {
        return std::memcmp(dos.video_memory(), image.data(), image.size()) == 0;
    }
    // Types the bytes, then Escape, and runs the loop until that Escape.
    void press(const std::string& keys) {
        for (char k : keys) machine().keyboard.type(static_cast<std::uint8_t>(k));
        machine().keyboard.type(escape_key);
        key_loop();
    }
    static inline int shells_started = 0;
};

TEST_F(KeyLoop, PlusAndMinusStepTheMasterVolumeWithinItsLimits) {
    struct Case {
        dword start;
        std::string keys;
        dword expected;
    };
    const Case cases[] = {
        {240, "+", 250},
        {240, "+++", 250},
        {240, std::string(23, '-'), 10},
        {240, std::string(40, '-'), 10},
        {10, "-", 10},
        {20, "-+-", 10},
        {244, "+", 254}, // the test is "below 245", not "at most 240"
    };
    for (const Case& c : cases) {
        Mastervolume = c.start;
        press(c.keys);
        EXPECT_EQ(Mastervolume, c.expected) << c.start << " after \"" << c.keys << "\"";
    }
}

TEST_F(KeyLoop, SkipKeysMoveTheOrderPositionAndAskForABreak) {
    struct Case {
        word songpos;
        std::string keys;
        word expected;
        std::uint8_t breaks;
    };
    const Case cases[] = {
        {3, "v", 4, 1},
        {5, "z", 3, 1},     // back two, not one
        {0, "z", 65534, 1}, // wraps; the engine maps it to the restart position
        {1, "z", 65535, 1},
        {3, "vv", 5, 1},
        {3, "VZ", 3, 0},                     // upper case is no command
        {3, std::string("\0H\0P", 4), 3, 0}, // arrow keys: 0 and a scan code, both ignored
    };
    for (const Case& c : cases) {
        Songpos = c.songpos;
        Break_The_Pattern = 0;
        press(c.keys);
        EXPECT_EQ(Songpos, c.expected) << c.songpos;
        EXPECT_EQ(Break_The_Pattern, c.breaks) << c.songpos;
    }
}

TEST_F(KeyLoop, OnlyLowerCaseLettersAreCommands) {
    press(std::string("IOVZ\0;\x84", 7)); // with F1 (0, 0x3B) amid them
    EXPECT_EQ(shells_started, 0);
    EXPECT_EQ(Mastervolume, 240u);
    EXPECT_EQ(Songpos, 3);
    EXPECT_EQ(Break_The_Pattern, 0);
}

TEST_F(KeyLoop, OStartsTheShellAndLeavesTheScreenAsItIs) {
    setenv("SHELL", "/bin/true", 1);
    dos.video_memory()[0] = 'x';
    press("o");
    EXPECT_EQ(shells_started, 1);
    EXPECT_EQ(dos.video_memory()[0], 'x') << "no redraw after the shell";
}

TEST_F(KeyLoop, InformationScreenWaitsForAnyKeyEscapeIncluded) {
    std::vector<bool> info_shown;
    machine().keyboard.set_feeder([&](int) {
        // Called whenever the program waits for a key: the first wait is show_info's.
        info_shown.push_back(screen_is(KORINFO));
        machine().keyboard.type(escape_key);
    });
    machine().keyboard.type('i');
    key_loop(); // ends only at the second Escape
    ASSERT_GE(info_shown.size(), 2u);
    EXPECT_TRUE(info_shown[0]);
    EXPECT_FALSE(info_shown[1]);
    EXPECT_EQ(text_at(24, 3, 4), "keys");
    EXPECT_EQ(text_at(21, 4, 3), "   ") << "fields blank until the next row";
}

TEST_F(KeyLoop, ARowChangeIsDrawnOnceAndTheFlagCleared) {
    Songpos = 9;
    publish_row_status(); // what the interrupt does at a row's end
    row_changed = 1;
    press("");
    EXPECT_EQ(row_changed, 0);
    EXPECT_EQ(text_at(21, 4, 3), "9  ");
}

} // namespace
