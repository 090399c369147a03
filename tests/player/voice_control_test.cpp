// The card driver's voice operations: the registers each one leaves in the card, and the exact
// port order where the chip needs it.
#include <gtest/gtest.h>

#include <functional>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "player/gf1/gus.h"
#include "support/card_driver.h"
#include "support/flag_log.h"

namespace {

using namespace korvan;
using namespace testing_support::gf1_ports;
using testing_support::out8;
using testing_support::untimed;
using VoiceControl = testing_support::CardDriver;

TEST(VolumeTable, WorkedEntries) {
    struct Case {
        int entry;
        dword level;
    };
    for (Case c : {Case{0, 0},
                   {1, 1792},
                   {2, 2047},
                   {3, 2176},
                   {4, 2303},
                   {32, 3071},
                   {128, 3583},
                   {255, 3838},
                   {256, 3839},
                   {384, 3968},
                   {508, 4092},
                   {511, 4095}})
        EXPECT_EQ(_gf1_volumes[c.entry], c.level) << "entry " << c.entry;
}

TEST(VolumeTable, RisesStepByStepBetweenPowersOfTwo) {
    for (int i = 2; i < 512; ++i) {
        EXPECT_GT(_gf1_volumes[i], _gf1_volumes[i - 1]) << "entry " << i;
        EXPECT_LE(_gf1_volumes[i] - _gf1_volumes[i - 1], 255u) << "entry " << i;
    }
}

TEST_F(VoiceControl, PanningPositionsStayOnTheCardsScale) {
    struct Case {
        int data;
        int position;
    };
    // 64 is the right edge; values from a file outside 0..64 stay at the edges.
    for (Case c : {Case{0, 0},
                   {3, 0},
                   {4, 1},
                   {32, 8},
                   {63, 15},
                   {64, 15},
                   {65, 15},
                   {1000, 15},
                   {-1, 0},
                   {-400, 0}}) {
        UltraSetPanning(7, c.data);
        EXPECT_EQ(card().voice(7).pan, c.position) << "data " << c.data;
    }
    log().clear();
    UltraSetPanning(9, 32);
    EXPECT_EQ(untimed(log()), select_voice(9) + byte_register(0x0C, 8));
}

TEST_F(VoiceControl, DirectVolumeIsTheTableLevelTimesTheMasterVolume) {
    struct Case {
        dword master;
        int index;
        int volume;
    };
    for (Case c : {Case{240, 64, 57585},
                   {240, 0, 0},
                   {240, 1, 2303 * 240 >> 4},
                   {250, 64, 59984},
                   {250, 127, 4092 * 250 >> 4},
                   {10, 64, 3839 * 10 >> 4},
                   // indexes from file values outside 0..127 stay inside the table
                   {240, 128, 4092 * 240 >> 4},
                   {240, 5000, 4092 * 240 >> 4},
                   {240, -3, 0},
                   {240, -70000, 0}}) {
        Mastervolume = c.master;
        UltraSetDirectVolume(2, c.index);
        EXPECT_EQ(card().voice(2).volume, c.volume) << c.master << " " << c.index;
    }
    log().clear();
    Mastervolume = 240;
    UltraSetDirectVolume(2, 64);
    EXPECT_EQ(untimed(log()), select_voice(2) + word_register(0x09, 57585));
}

TEST_F(VoiceControl, LinearVolumeRampsFromTheFloorToTheLevel) {
    struct Case {
        dword master;
        int index;
        int ramp_end;
    };
    for (Case c : {Case{240, 64, 225},
                   {240, 0, 0},
                   {240, 32, 3583 * 240 / 255 >> 4},
                   {250, 127, 4092 * 250 / 255 >> 4},
                   {240, 900, 4092 * 240 / 255 >> 4},
                   {240, -1, 0}}) {
        Mastervolume = c.master;
        UltraSetLinearVolume(4, c.index);
        EXPECT_EQ(card().voice(4).ramp_end, c.ramp_end) << c.master << " " << c.index;
    }
    log().clear();
    Mastervolume = 240;
    UltraSetLinearVolume(4, 64);
    EXPECT_EQ(untimed(log()), select_voice(4) + byte_register(0x06, 0x3F) +
                                  byte_register(0x09, 0x12) + byte_register(0x07, 0x12) +
                                  byte_register(0x08, 225) + byte_register(0x0D, 0));
}

TEST_F(VoiceControl, FrequencyIsHertzOverEighteenAndNeverWraps) {
    struct Case {
        dword hertz;
        int control;
    };
    for (Case c : {Case{8363, 464},
                   {522, 29},
                   {17, 0},
                   {119208, 6622},
                   {18 * 0xFFFF, 0xFFFF},
                   {18 * 0x10000, 0xFFFF},
                   {0xFFFFFFFF, 0xFFFF}}) {
        UltraSetFrequency(11, c.hertz);
        EXPECT_EQ(card().voice(11).frequency, c.control) << c.hertz;
    }
    log().clear();
    UltraSetFrequency(11, 8363);
    EXPECT_EQ(untimed(log()), select_voice(11) + word_register(0x01, 464));
}

TEST_F(VoiceControl, PrimeSetsTheAddressesThenStartsTheVoiceThenRampsItsVolume) {
    std::uint8_t written = UltraPrimeVoice(3, 0x1234, 0x2000, 0x3000, 0x08, 64, 0);
    EXPECT_EQ(written, 0x08);
    EXPECT_EQ(untimed(log()), select_voice(3) + address(0x0A, 0x24, 0x6800) +
                                  address(0x02, 0x40, 0) + address(0x04, 0x60, 0) +
                                  select_voice(3) + byte_register(0x00, 0x08) + delay() +
                                  byte_register(0x00, 0x08) + linear_volume(3, 225));
    pc::Gf1VoiceState v = card().voice(3);
    EXPECT_EQ(v.position, 0x1234u);
    EXPECT_EQ(v.loop_start, 0x2000u);
    EXPECT_EQ(v.loop_end, 0x3000u);
    EXPECT_EQ(v.control, 0x08);
}

TEST_F(VoiceControl, RestartStopsAndSilencesTheVoiceBeforeStartingItAgain) {
    std::uint8_t written = UltraRestartVoice(5, 0x80, 0x100, 0x180, 0x18, 32, 0);
    EXPECT_EQ(written, 0x18);
    std::uint8_t ramp_end = 3583 * 240 / 255 >> 4;
    EXPECT_EQ(untimed(log()), select_voice(5) + byte_register(0x00, 3) + delay() + select_voice(5) +
                                  word_register(0x09, 0) + byte_register(0x00, 3) + delay() +
                                  address(0x0A, 1, 0) + address(0x02, 2, 0) + address(0x04, 3, 0) +
                                  select_voice(5) + linear_volume(5, ramp_end) +
                                  byte_register(0x00, 0x18) + delay() + byte_register(0x00, 0x18));
    EXPECT_EQ(card().voice(5).control, 0x18);
    EXPECT_EQ(card().voice(5).position, 0x80u);
}

TEST_F(VoiceControl, VoiceStartArgumentsAndTheModeWritten) {
    struct Case {
        dword begin, start, end;
        std::uint8_t mode;
        word is_16;
        dword loop_start, loop_end;
        std::uint8_t written;
    };
    const Case cases[] = {
        {0x1234, 0x2000, 0x3000, 0x08, 0, 0x2000, 0x3000, 0x08},
        // a loop given backwards is exchanged and played backwards; begin stays
        {0x1234, 0x3000, 0x2000, 0x08, 0, 0x2000, 0x3000, 0x48},
        // the stop bits are cleared so that the voice runs
        {0, 0, 0, 1, 0, 0, 0, 0},
        {0x40, 0x40, 0x80, 0x1B, 0, 0x40, 0x80, 0x18},
        // 16-bit data: the byte addresses go to the card unchanged
        {0x2001, 0x2101, 0x2201, 0x0C, 1, 0x2101, 0x2201, 0x0C},
        // beyond the first megabyte: the high part takes all 16 bits
        {0x100000, 0x4ABCDE, 0x7FFFFF, 0x08, 0, 0x4ABCDE, 0x7FFFFF, 0x08},
    };
    for (const Case& c : cases) {
        for (bool restart : {false, true}) {
            auto start = restart ? &Gf1Driver::UltraRestartVoice : &Gf1Driver::UltraPrimeVoice;
            EXPECT_EQ((this->*start)(6, c.begin, c.start, c.end, c.mode, 0, c.is_16), c.written);
            pc::Gf1VoiceState v = card().voice(6);
            EXPECT_EQ(v.position, c.begin);
            EXPECT_EQ(v.loop_start, c.loop_start);
            EXPECT_EQ(v.loop_end, c.loop_end);
            EXPECT_EQ(v.control, c.written);
        }
    }
}

TEST_F(VoiceControl, StopVolumeAndStopVoiceWriteTheirControlTwice) {
    UltraStopVolume(8);
    EXPECT_EQ(untimed(log()), select_voice(8) + byte_register(0x0D, 3) + delay() + select_voice(8) +
                                  byte_register(0x0D, 3));
    EXPECT_EQ(card().voice(8).ramp_control, 3);
    UltraPrimeVoice(8, 0x40, 0x40, 0x80, 0x08, 64, 0);
    log().clear();
    UltraStopVoice(8);
    EXPECT_EQ(untimed(log()),
              select_voice(8) + byte_register(0x00, 3) + delay() + byte_register(0x00, 3));
    EXPECT_EQ(card().voice(8).control, 3);
}

// Which accesses the interrupt cannot split: the address steps of a voice start, panning and the
// stop sequences run with interrupts disabled and enable them at their end, whatever the state on
// entry; the volume, frequency and mode writes leave the flag as they find it.
TEST_F(VoiceControl, InterruptsDisabledAroundTheSequencesThatNeedIt) {
    struct Case {
        const char* what;
        std::function<void()> run;
        std::size_t disabled; // the first accesses, always with interrupts disabled
        std::size_t rest;     // then these, with the flag as on entry or enabled by the operation
        bool enables;         // the operation enables interrupts at its end
    };
    // A voice's address registers: three pairs of (select register, 16-bit write) = 12 accesses.
    // A linear volume: select voice, then five registers of two accesses = 11.
    const Case cases[] = {
        {"panning", [this] { UltraSetPanning(3, 32); }, 1 + 2, 0, true},
        {"stop volume", [this] { UltraStopVolume(3); }, 1 + 2 + 21 + 1 + 2, 0, true},
        {"stop voice", [this] { UltraStopVoice(3); }, 1 + 2 + 21 + 2, 0, true},
        // select and addresses; then select, control, pause, control, linear volume
        {"prime", [this] { UltraPrimeVoice(3, 0x1234, 0x2000, 0x3000, 0x08, 64, 0); }, 1 + 12,
         1 + 2 + 21 + 2 + 11, true},
        // select, stop, pause, direct volume 0, stop, pause, addresses; then select, linear
        // volume, control, pause, control
        {"restart", [this] { UltraRestartVoice(3, 0x1234, 0x2000, 0x3000, 0x08, 64, 0); },
         1 + 2 + 21 + 3 + 2 + 21 + 12, 1 + 11 + 2 + 21 + 2, true},
        {"linear volume", [this] { UltraSetLinearVolume(3, 64); }, 0, 11, false},
        {"direct volume", [this] { UltraSetDirectVolume(3, 64); }, 0, 3, false},
        {"frequency", [this] { UltraSetFrequency(3, 8363); }, 0, 3, false},
    };
    testing_support::FlagLog flags{machine().cpu};
    machine().bus.set_recorder(&flags);
    for (const Case& c : cases) {
        for (bool disabled_on_entry : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (disabled_on_entry ? ", entered disabled" : ""));
            flags.clear();
            if (disabled_on_entry) dos.disable_interrupts();
            c.run();
            const bool disabled_at_end = machine().cpu.interrupts_disabled_here();
            dos.enable_interrupts();
            std::vector<bool> expected(c.disabled, true);
            expected.resize(c.disabled + c.rest, disabled_on_entry && !c.enables);
            EXPECT_EQ(flags.cleared, expected);
            EXPECT_EQ(disabled_at_end, disabled_on_entry && !c.enables);
        }
    }
    machine().bus.set_recorder(&log_);
}

TEST_F(VoiceControl, StopGusSilencesEveryVoiceAndSwitchesTheOutputOff) {
    dos.outp(0x220, 1);
    for (int v = 0; v < 32; ++v) UltraPrimeVoice(v, 0x1000, 0x1000, 0x2000, 0x08, 64, 0);
    stop_gus();
    for (int v = 0; v < 32; ++v) {
        pc::Gf1VoiceState s = card().voice(v);
        EXPECT_EQ(s.position, 0u);
        EXPECT_EQ(s.loop_end, 0u);
        EXPECT_EQ(s.control, 0) << "voice " << v; // no loop: stops at address 0
        EXPECT_EQ(s.ramp_end, 0) << "voice " << v;
    }
    EXPECT_FALSE(card().output_enabled());
    EXPECT_EQ(log().back(), out8(0x220, 3)) << "mix control last";
}

} // namespace
