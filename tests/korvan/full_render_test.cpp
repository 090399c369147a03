// Songs rendered with the full replay through the same interrupt that plays them in real time: the
// first row at once, ticks at the song's exact tempo, the right pitch, and no clicks that the song
// does not have (loops that wrap smoothly, notes that take over without a jump).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "player/full/full_player.h"
#include "support/song_render.h"
#include "support/tone.h"

namespace {

using testing_support::channel_of;
using testing_support::onsets;

class FullRender : public testing_support::RenderedSong {
protected:
    void TearDown() override {
        song_over = 0; // for the tests of the standard replay that follow
        RenderedSong::TearDown();
    }
    void start_full() {
        machine().bus.set_recorder(nullptr);
        start_full_playback();
    }
};

// A looped cosine of 64 values at nearly full scale: its loop wraps from its smallest slope back to
// its largest value, which the card's interpolation must find after the loop's end.
xm::Sample cosine_sample(bool is_16bit = false) {
    xm::Sample s;
    s.is_16bit = is_16bit;
    const double full = is_16bit ? 30000 : 120;
    for (int i = 0; i < 64; ++i)
        s.values.push_back(
            static_cast<int>(std::lround(full * std::cos(2 * std::numbers::pi * i / 64))));
    s.loop = xm::forward;
    s.loop_length = is_16bit ? 128 : 64;
    return s;
}

xm::Song one_instrument_song(std::vector<xm::Row> rows, std::uint16_t speed, std::uint16_t bpm) {
    xm::Song song;
    song.channels = 1;
    song.tempo = speed;
    song.bpm = bpm;
    song.orders = {0};
    xm::Pattern p;
    p.rows = std::move(rows);
    song.patterns = {p};
    song.instruments = {xm::instrument_with({cosine_sample()})};
    return song;
}

// The largest jump in a signal's slope, relative to its peak: a smooth tone has almost none.
double largest_kink(const std::vector<float>& x) {
    double peak = 0, kink = 0;
    for (std::size_t i = 2; i < x.size(); ++i) {
        peak = std::max(peak, double(std::fabs(x[i])));
        kink = std::max(kink, double(std::fabs(x[i] - 2 * x[i - 1] + x[i - 2])));
    }
    return peak > 0 ? kink / peak : 0;
}

// Notes every eight rows, cut four rows later: at speed 1 each row is one tick of 2.5 / BPM
// seconds (in whole frames at 48 kHz), and the first note sounds at once.
class FullTempo : public FullRender {
protected:
    void expect_tempo(std::uint16_t bpm) {
        const std::uint8_t C4 = xm::note("C-4");
        std::vector<xm::Row> rows(32);
        for (int r = 0; r < 32; r += 8) {
            rows[r] = {{C4, 1}};
            rows[r + 4] = {{0, 0, 0, 0x0C, 0}};
        }
        load(one_instrument_song(rows, 1, bpm));
        start_full();
        // 2.5 / BPM seconds in whole frames at 48 kHz.
        const double tick = (48000 * 5 / (2 * bpm)) / 48000.0;
        auto sound = render(31 * tick); // before the song starts over
        std::vector<double> starts = onsets(channel_of(sound.samples, 0), sound.rate, 0.01f, tick);
        ASSERT_EQ(starts.size(), 4u);
        for (std::size_t k = 0; k < starts.size(); ++k)
            EXPECT_NEAR(starts[k], k * 8 * tick, 0.002) << "note " << k;
        shut_down();
    }
};

TEST_F(FullTempo, At125) {
    expect_tempo(125);
}
// 78 ms a tick: longer than the timer chip counts in one period, so two interrupts make a tick.
TEST_F(FullTempo, At32) {
    expect_tempo(32);
}
TEST_F(FullTempo, At255) {
    expect_tempo(255);
}

TEST_F(FullRender, PitchOfCFourIsTheStandardOne) {
    std::vector<xm::Row> rows(16);
    rows[0] = {{xm::note("C-4"), 1}};
    load(one_instrument_song(rows, 6, 125));
    start_full();
    auto sound = render(0.5);
    // 8363 Hz through a 64-value cycle, to the card's step of 19.07 Hz (0.3 Hz here).
    EXPECT_NEAR(testing_support::tone_frequency(channel_of(sound.samples, 0), sound.rate),
                8363.0 / 64, 0.3);
    shut_down();
}

class FullLoops : public FullRender {
protected:
    void expect_smooth_loop(bool is_16bit) {
        // One note and rows enough that it is not started again within the render.
        std::vector<xm::Row> rows(16);
        rows[0] = {{xm::note("C-4"), 1}};
        xm::Song song = one_instrument_song(rows, 6, 125);
        song.instruments[0].samples = {cosine_sample(is_16bit)};
        load(song);
        start_full();
        auto sound = render(0.5);
        std::vector<float> left = channel_of(sound.samples, 0);
        left.erase(left.begin(), left.begin() + 480); // past the note's rise
        EXPECT_LT(largest_kink(left), 0.01);
        shut_down();
    }
};

TEST_F(FullLoops, EightBitWrapsWithoutAClick) {
    expect_smooth_loop(false);
}
TEST_F(FullLoops, SixteenBitWrapsWithoutAClick) {
    expect_smooth_loop(true);
}

// New notes every row, each from the cosine's peak, on a tone that is at its peak or not: the
// voice that sounded fades while the new one rises, so no sample jumps.
TEST_F(FullRender, NewNotesTakeOverWithoutAClick) {
    const std::uint8_t C4 = xm::note("C-4"), E4 = xm::note("E-4");
    load(one_instrument_song({{{C4, 1}}, {{E4, 1}}, {{C4, 1}}, {{E4, 1}}}, 3, 125));
    start_full();
    auto sound = render(0.4);
    std::vector<float> left = channel_of(sound.samples, 0);
    left.erase(left.begin(), left.begin() + 480);
    EXPECT_LT(largest_kink(left), 0.1);
    shut_down();
}

// A volume change after the note's rise has ended: the voice's volume stands where the rise took
// it, so the ramp down starts there without the driver stopping the old ramp or setting the volume
// again.
TEST_F(FullRender, ARampAfterOneThatEndedStartsWhereTheVolumeStands) {
    std::vector<xm::Row> rows(4);
    rows[0] = {{xm::note("C-4"), 1}};
    rows[1] = {{0, 0, 0x30}}; // volume 32
    load(one_instrument_song(rows, 6, 125));
    start_full();
    std::vector<float> out(2 * 48000);
    // Row 0's six ticks of 20 ms, up to just before row 1's first.
    machine().run(out.data(), 5700, 48000);
    pc::PortLog writes;
    machine().bus.set_recorder(&writes);
    machine().run(out.data(), machine().frames_to_next_interrupt(48000), 48000);
    machine().bus.set_recorder(nullptr);
    auto selects = [&](std::uint8_t reg) {
        return std::count_if(writes.accesses.begin(), writes.accesses.end(), [&](const auto& a) {
            return a.port == 0x323 && a.direction == pc::PortDirection::Out && a.value == reg;
        });
    };
    EXPECT_EQ(selects(0x06), 1); // the ramp's rate
    EXPECT_EQ(selects(0x09), 0); // no volume set
    EXPECT_EQ(selects(0x0D), 1); // the ramp started, not stopped first
    const pc::Gf1VoiceState v = card().voice(voice_of_channel(0));
    EXPECT_EQ(v.volume >> 4, 3616); // where the rise ended
    EXPECT_EQ(v.ramp_start << 4, 3360);
    EXPECT_EQ(v.ramp_end << 4, 3616);
    EXPECT_EQ(v.ramp_control, 0x40); // running, falling
    shut_down();
}

// Speed 0 stops the song: the render ends there, and every voice fades out.
TEST_F(FullRender, SpeedZeroEndsTheSong) {
    std::vector<xm::Row> rows(8);
    rows[0] = {{xm::note("C-4"), 1}};
    rows[3] = {{0, 0, 0, 0x0F, 0x00}};
    load(one_instrument_song(rows, 6, 125));
    start_full();
    double rendered = 0;
    auto sound = render(0, &rendered);
    // Three rows of six 20 ms ticks, then the stop on row 3's first tick, seen at the next tick.
    EXPECT_NEAR(rendered, 3 * 6 * 0.02 + 0.02, 0.001);
    shut_down();
}

} // namespace
