// The playback clock: the timer chip and vector 1Ch as the player leaves them, and the schedule of
// envelopes, ticks and rows that the interrupt keeps.
#include <gtest/gtest.h>

#include "player/clock/tempo.h"
#include "player/clock/timer.h"
#include "player/replay/channel.h"
#include "support/replay_song.h"

namespace {

using namespace korvan;
using testing_support::ReplaySong;

int g_resident_calls = 0;
const pc::InterruptHandler resident_program{[](void*) { ++g_resident_calls; }, nullptr};

class Clock : public ReplaySong {
protected:
    void SetUp() override {
        ReplaySong::SetUp();
        Pause_Timer_Var = 0;
    }
    // A song of one 64-row pattern with a note whose instrument has long volume and panning
    // envelopes; `bpm` and `speed` as the header gives them.
    void load_song(std::uint16_t bpm, std::uint16_t speed) {
        xm::Song song = testing_support::song_of(std::vector<xm::Row>(64), 1);
        song.patterns[0].rows[0] = {{xm::note("C-4"), 1}};
        song.bpm = bpm;
        song.tempo = speed;
        xm::Envelope long_envelope{.points = {{0, 64}, {1000, 0}}, .type = xm::env_on};
        song.instruments[0].volume_envelope = long_envelope;
        song.instruments[0].panning_envelope = long_envelope;
        load(song);
    }
    std::vector<pc::PortAccess> timer_writes() {
        std::vector<pc::PortAccess> out;
        for (const auto& a : testing_support::untimed(log()))
            if (a.port == 0x40 || a.port == 0x43) out.push_back(a);
        return out;
    }
};

TEST_F(Clock, InstallsAt102HertzAndPutsEverythingBackExactly) {
    using testing_support::out8;
    load_song(125, 6);
    dos.set_vector(0x1C, resident_program);
    g_resident_calls = 0;
    init_timer();
    EXPECT_EQ(timer_writes(), (std::vector{out8(0x43, 0x36), out8(0x40, 0xB1), out8(0x40, 0x2D)}));
    EXPECT_EQ(dos.get_vector(0x1C),
              pc::handler_of<&korvan::Clock::timer_rtn>(static_cast<korvan::Clock*>(this)));
    EXPECT_EQ(prev_int_1c, resident_program);

    run_frames(10 * 48000);
    EXPECT_EQ(machine().interrupts_run(), 1020u) << "10 s at 1193182 / 11697 a second";
    EXPECT_EQ(g_resident_calls, 0) << "the previous handler is not chained";

    log().clear();
    reset_timer();
    EXPECT_EQ(timer_writes(), (std::vector{out8(0x43, 0x36), out8(0x40, 0x00), out8(0x40, 0x00)}));
    EXPECT_EQ(dos.get_vector(0x1C), resident_program);
    EXPECT_EQ(machine().timer.period_clocks(), 65536u);
}

TEST_F(Clock, TicksAndRowsFollowTheStoredTempo) {
    struct Case {
        std::uint16_t bpm, speed; // as the header gives them: stored one below
        int interrupts;
        int rows; // rows read
    };
    // Ticks per interrupt: stored BPM / 255; rows every Speed + 1 ticks.
    for (Case c : {Case{125, 6, 1020, 82},  // 1020 x 124/255 / 6 = 82.7
                   Case{256, 6, 700, 116},  // BPM 255: a tick at every interrupt but the first
                   Case{256, 1, 30, 29},    // speed 0: a row at every tick
                   Case{256, 256, 1000, 3}, // speed 255: a row every 256 ticks
                   Case{1, 6, 1000, 0}}) {  // BPM 0: no tick ever
        load_song(c.bpm, c.speed);
        init_timer();
        int rows = 0;
        word row = Row;
        for (int i = 0; i < c.interrupts; ++i) {
            timer_rtn();
            if (Row != row) ++rows;
            row = Row;
        }
        EXPECT_EQ(rows, c.rows) << "bpm " << c.bpm << " speed " << c.speed;
        reset_timer();
    }
}

TEST_F(Clock, TheFirstRowIsReadAtTheEndOfTheSpeedPlusFirstTick) {
    load_song(256, 6); // stored BPM 255: ticks_to_wait exactly 1.0
    ASSERT_EQ(ticks_to_wait, 1.0);
    init_timer();
    std::vector<int> ticks;
    for (int i = 0; i < 8; ++i) {
        timer_rtn();
        ticks.push_back(Actual_Tick);
    }
    // The first interrupt brings wticks to 1.0, which is not above 1.0.
    EXPECT_EQ(ticks, (std::vector{0, 1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(row_changed, 1);
}

TEST_F(Clock, PanningEnvelopesMoveAtEveryInterruptAndVolumeEnvelopesAtEverySecond) {
    load_song(1, 6); // stored BPM 0: no tick, so only the envelopes move
    read_row();      // the note starts its envelopes
    init_timer();
    std::int16_t pan0 = Channel[0].pan_pos, vol0 = Channel[0].vol_pos;
    for (int i = 0; i < 10; ++i) timer_rtn();
    EXPECT_EQ(Channel[0].pan_pos - pan0, 10);
    EXPECT_EQ(Channel[0].vol_pos - vol0, 5);
    EXPECT_EQ(Actual_Tick, 0);
}

TEST_F(Clock, APausedClockResumesOnTheSameTickAndEnvelopePosition) {
    load_song(125, 6);
    read_row();
    init_timer();
    for (int i = 0; i < 7; ++i) timer_rtn();
    auto state = [this] {
        return std::tuple{wticks,     volticks,           Actual_Tick,
                          Row.load(), Channel[0].pan_pos, Channel[0].vol_pos};
    };
    auto before = state();
    Pause_Timer();
    for (int i = 0; i < 100; ++i) timer_rtn();
    EXPECT_EQ(state(), before);
    Continue_Timer();
    timer_rtn();
    EXPECT_NE(state(), before);
    EXPECT_EQ(Channel[0].pan_pos, std::get<4>(before) + 1);
}

} // namespace
