// The extended effects (Exy) over whole rows at speed 6, on builder songs.
#include <gtest/gtest.h>

#include "player/replay/channel.h"
#include "support/replay_song.h"

namespace {

using namespace korvan;
using namespace testing_support::gf1_ports;
using testing_support::song_of;
using testing_support::voice_control_writes;
using testing_support::written;
using ExtendedEffects = testing_support::ReplaySong;

const std::uint8_t C4 = xm::note("C-4"); // period 4672

TEST_F(ExtendedEffects, FineSlidesActOncePerRowWithTheSharedMemory) {
    struct Case {
        const char* what;
        std::vector<xm::Row> rows; // played whole, one after the other
        std::int32_t period;
        int volume;
    };
    const Case cases[] = {
        {"E1 then E10",
         {{{C4, 1}}, {{0, 0, 0, 0x0E, 0x13}}, {{0, 0, 0, 0x0E, 0x10}}},
         4672 - 24,
         64},
        {"E2", {{{C4, 1}}, {{0, 0, 0, 0x0E, 0x23}}}, 4672 + 12, 64},
        // EA0 reads the low nibble of what effect A stored: 0x25 slid up 2 a call, then 5
        {"EA0 after A 0x25", {{{C4, 1, 0x38, 0x0A, 0x25}}, {{0, 0, 0, 0x0E, 0xA0}}}, 4672, 59},
        {"EB", {{{C4, 1, 0x38}}, {{0, 0, 0, 0x0E, 0xB3}}}, 4672, 37},
        {"EA stops at 64", {{{C4, 1, 0x4C}}, {{0, 0, 0, 0x0E, 0xAF}}}, 4672, 64},
        {"EB stops at 0", {{{C4, 1, 0x12}}, {{0, 0, 0, 0x0E, 0xBF}}}, 4672, 0},
    };
    for (const Case& c : cases) {
        load(song_of(c.rows));
        for (std::size_t k = 0; k < c.rows.size(); ++k) play_row();
        EXPECT_EQ(Channel[0].period, c.period) << c.what;
        EXPECT_EQ(Channel[0].volume, c.volume) << c.what;
        EXPECT_EQ(card().voice(0).frequency, frequency_control(c.period)) << c.what;
        EXPECT_EQ(Channel[0].effect, 0xFF) << c.what << ": one-shot";
    }
}

TEST_F(ExtendedEffects, UnsupportedSubCommandsChangeNothing) {
    for (std::uint8_t param : {0x00, 0x35, 0x4F, 0x51, 0x62, 0x80, 0xC1, 0xD2, 0xE3, 0xFF}) {
        load(song_of({{{C4, 1, 0x30}}, {{0, 0, 0, 0x0E, param}}}));
        play_row();
        log().clear();
        play_row();
        EXPECT_TRUE(log().empty()) << std::hex << int(param);
        EXPECT_EQ(Channel[0].volume, 32);
        EXPECT_EQ(Channel[0].period, 4672);
        EXPECT_EQ(Channel[0].effect, 0x0E) << "dispatched again on every call";
    }
}

TEST_F(ExtendedEffects, RetriggerCountsCallsOfTheEffectRoutine) {
    struct Case {
        const char* what;
        xm::Row first, second;
        int restarts_first, restarts_second; // per row, row read included
        int count_after;
    };
    const Case cases[] = {
        {"E91 on a note row: every call", {{C4, 1, 0, 0x0E, 0x91}}, {}, 7, 0, 1},
        {"E90: never", {{C4, 1, 0, 0x0E, 0x90}}, {{0, 0, 0, 0x0E, 0x90}}, 0, 0, 0},
        // 2, 1, restart, 2, 1, restart, 2; then on from 2 without a note
        {"E93", {{C4, 1, 0, 0x0E, 0x93}}, {{0, 0, 0, 0x0E, 0x93}}, 2, 2, 1},
    };
    for (const Case& c : cases) {
        load(song_of({c.first, c.second}));
        play_row();
        EXPECT_EQ(voice_control_writes(log(), 3) / 2, c.restarts_first) << c.what;
        log().clear();
        play_row();
        EXPECT_EQ(voice_control_writes(log(), 3) / 2, c.restarts_second) << c.what;
        EXPECT_EQ(Channel[0].ret_count, c.count_after) << c.what;
    }
}

TEST_F(ExtendedEffects, RetriggerWithoutANoteWaitsTheWholeByteFirst) {
    xm::Song song = song_of({{{0, 0, 0, 0x0E, 0x95}}});
    song.tempo = 256; // 256 ticks a row: 257 calls
    load(song);
    play_row();
    // 255 calls count down from 0 through 255 to 1; the 256th restarts, the 257th leaves 4.
    EXPECT_EQ(voice_control_writes(log(), 3), 2) << "one restart";
    EXPECT_EQ(Channel[0].ret_count, 4);
}

TEST_F(ExtendedEffects, RetriggerRestartsTheChannelsSampleAtItsVolume) {
    load(song_of({{{C4, 1, 0x30, 0x0E, 0x92}}}));
    read_row();
    log().clear();
    play_ticks(); // calls: restart, 1, restart, 1, restart, 1
    Accesses restart = select_voice(0) + byte_register(0x00, 3) + delay() + select_voice(0) +
                       word_register(0x09, 0) + byte_register(0x00, 3) + delay() +
                       address(0x0A, 0, 0) + address(0x02, 0, 8 << 9) + address(0x04, 0, 24 << 9) +
                       select_voice(0) + linear_volume(0, ramp_end_for(32)) +
                       byte_register(0x00, 0x08) + delay() + byte_register(0x00, 0x08);
    EXPECT_EQ(written(log()), restart + restart + restart);
}

} // namespace
