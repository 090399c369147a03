// The foreground and the timer interrupt side by side, as in real-time play: the interrupt runs on
// a thread that pulls the machine's sound at the wall clock's pace, as an audio device does, while
// the foreground reads the playback state and writes what the keys write.
// What this proves is in the sanitizer build: no data race between the two.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "pc/machine.h"
#include "player/clock/tempo.h"
#include "player/gf1/gus.h"
#include "player/replay/channel.h"
#include "support/replay_song.h"

namespace {

using ForegroundAndInterrupt = testing_support::ReplaySong;

TEST_F(ForegroundAndInterrupt, ShareThePlaybackStateWithoutRaces) {
    using namespace korvan;
    xm::Song song = testing_support::song_of(std::vector<xm::Row>(16), 4);
    song.orders = {0, 0, 0, 0};
    song.bpm = 255;
    song.tempo = 1;
    for (auto& row : song.patterns[0].rows) row = {{xm::note("C-4"), 1}, {xm::note("E-4"), 1}};
    load(song);
    machine().bus.set_recorder(nullptr);
    start_playback();
    std::atomic<bool> playing{true};
    std::thread audio([this, &playing] {
        constexpr unsigned rate = 48000;
        constexpr std::size_t frames = 480; // 10 ms a pull
        std::vector<float> buffer(2 * frames);
        auto next = std::chrono::steady_clock::now();
        while (playing) {
            machine().run(buffer.data(), frames, rate);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    });
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    int redraws = 0;
    long seen = 0;
    for (int k = 0; std::chrono::steady_clock::now() < until; ++k) {
        // The key loop: redraw when a row has changed, the volume keys, the skip keys.
        if (row_changed) {
            row_changed = 0;
            ++redraws;
            seen += Songpos + Row + BPM + Speed + Channel[0].volume + Channel[1].volume;
        }
        if (k % 5 == 0) Mastervolume = (k / 5) % 2 ? 250u : 240u;
        if (k % 40 == 0) {
            Songpos += 1;
            Break_The_Pattern = 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // as the key loop waits
    }
    playing = false;
    audio.join();
    EXPECT_GT(redraws, 5) << "rows were read meanwhile";
    EXPECT_GE(seen, 0);
}

} // namespace
