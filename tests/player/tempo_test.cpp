// The tempo setters: stored values are one below the song's, and the tick length follows BPM.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/fresh_machine.h"

namespace {

using namespace korvan;
using TempoState = testing_support::FreshMachine;

TEST_F(TempoState, DefaultsThenTheSongsValues) {
    Row = 17;
    Actual_Tick = 3;
    Set_Timer_Defaults();
    EXPECT_EQ(BPM, 125);
    EXPECT_EQ(Speed, 6);
    EXPECT_EQ(Actual_Tick, 0);
    EXPECT_EQ(Row, 0);
    EXPECT_EQ(TBPM, 125.0);
    EXPECT_DOUBLE_EQ(ticks_to_wait, 2.04);
    SetTimer(124, 5); // a song of 125 BPM and speed 6
    EXPECT_EQ(BPM, 124);
    EXPECT_EQ(Speed, 5);
    EXPECT_DOUBLE_EQ(ticks_to_wait, 255.0 / 124.0);
}

TEST_F(TempoState, SettersKeepTheLowByteAndRecomputeFromBpm) {
    struct Case {
        std::function<void()> set;
        int bpm, speed;
        double ticks_to_wait;
    };
    const Case cases[] = {
        {[this] { SetTimer(0xFFFF, 0xFFFF); }, 255, 255, 1.0}, // header values of 0
        {[this] { SetTimer(0x17C, 0x105); }, 0x7C, 5, 255.0 / 124.0},
        {[this] { Set_BPM(255); }, 255, 9, 1.0},
        {[this] { Set_BPM(31); }, 31, 9, 255.0 / 31.0},
        {[this] { Set_Speed(0); }, 100, 0, 2.55}, // the tick length does not change
        {[this] { Set_Speed(0xFFFF); }, 100, 255, 2.55},
    };
    for (const Case& c : cases) {
        SetTimer(100, 9);
        c.set();
        EXPECT_EQ(BPM, c.bpm);
        EXPECT_EQ(Speed, c.speed);
        EXPECT_DOUBLE_EQ(TBPM, c.bpm);
        EXPECT_DOUBLE_EQ(ticks_to_wait, c.ticks_to_wait);
    }
}

TEST_F(TempoState, StoredBpmZeroNeverLetsATickFallDue) {
    Set_BPM(0x100);
    EXPECT_EQ(BPM, 0);
    EXPECT_TRUE(std::isinf(ticks_to_wait));
    EXPECT_GT(ticks_to_wait, 0.0);
}

} // namespace
