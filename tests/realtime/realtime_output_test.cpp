// Real-time play: the song advances at the wall clock's pace, through a sound server that paces
// like a device (PulseAudio with a null sink, started by the test) or, without any device, through
// the silent pacer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "pc/host/audio.h"
#include "player/replay/channel.h"
#include "support/pulse_server.h"
#include "support/song_render.h"

// The sound libraries keep a few allocations until the process ends; the leak checker of the
// sanitizer build is told so (the hook is read by it alone; one for all the real-time tests). It
// must be visible to the sanitizer's runtime, whatever the build hides.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libpulse\nleak:libSDL2\nleak:libpulsecommon\nleak:libasound\nleak:libdbus\n";
}

namespace {

using Clock = std::chrono::steady_clock;

// A song of one 64-row pattern at 125 BPM and speed 6: about 8.27 rows a second.
constexpr double rows_per_second = 1193182.0 / 11697 * 124 / 255 / 6;

class RealtimePlay : public testing_support::RenderedSong {
protected:
    void TearDown() override {
        if (output_) output_->stop();
        output_.reset();
        stop_server();
        testing_support::RenderedSong::TearDown();
    }

    bool start_server() { return server_.start(); }
    void stop_server() { server_.stop(); }

    void start_song() {
        load(testing_support::song_of(std::vector<xm::Row>(64), 1));
        start();
    }

    double song_seconds() { return double(machine().time_clocks()) / 1193182.0; }

    // Starts the output and, once the sound flows, lets it play for `seconds` of wall-clock time;
    // returns the song time that passed meanwhile, scaled to exactly `seconds` of the wall clock.
    double play_for(double seconds) {
        output_->start();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (song_seconds() < 0.05 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        double before = song_seconds();
        auto begun = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        double song = song_seconds() - before;
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        output_->stop();
        return song / wall * seconds;
    }

    std::unique_ptr<pc::host::RealtimeOutput> output_;
    testing_support::PulseServer server_;
};

TEST_F(RealtimePlay, ASoundServerPacesTheSongAtTheRealClock) {
    if (!start_server()) GTEST_SKIP() << "no PulseAudio server could be started";
    start_song();
    std::string why;
    output_ = pc::host::RealtimeOutput::open(machine(), 48000, &why);
    ASSERT_TRUE(output_->audible()) << why;
    double song = play_for(5.0);
    // A device pulls a buffer at a time (1024 frames here, 21 ms; a server may ask for a few at
    // once): the ends of the measure may be that far off.
    EXPECT_NEAR(song, 5.0, 0.15);
    EXPECT_NEAR(Row.load(), song_seconds() * rows_per_second, 2) << "the song moved on";
}

TEST_F(RealtimePlay, WithoutADeviceTheSongPlaysSilentlyAtTheRealClock) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    start_song();
    std::string why;
    output_ = pc::host::RealtimeOutput::open(machine(), 48000, &why);
    EXPECT_FALSE(output_->audible());
    EXPECT_FALSE(why.empty());
    double song = play_for(2.0);
    EXPECT_NEAR(song, 2.0, 0.1); // the pacer wakes every 50 ms
    EXPECT_NEAR(Row.load(), song_seconds() * rows_per_second, 2) << "the song moved on";
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
