// korvan in a terminal, playing through a PulseAudio null sink whose monitor this test records:
// the sound must begin within 100 ms of the playing screen, and the row on the screen must change
// in step with the sound, within 30 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/sdl_audio.h"
#include "support/files.h"
#include "support/pulse_server.h"
#include "support/song_render.h"
#include "support/tmux_pane.h"
#include "support/xm_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::Pane;

constexpr int rows_between_notes = 8;

// One channel: a loud sine on every eighth row, silenced two rows later. At 125 BPM and two
// ticks a row, a row lasts about 40 ms and a note begins every 320 ms.
xm::Song beeping_song() {
    xm::Song song;
    song.name = "in step";
    song.channels = 1;
    song.tempo = 2;
    song.bpm = 125;
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(64)};
    for (std::size_t r = 0; r < 64; r += rows_between_notes) {
        song.patterns[0].rows[r] = {{xm::note("C-5"), 1, 0, 0, 0}};
        song.patterns[0].rows[r + 2] = {{0, 0, 0, 0x0C, 0}}; // volume 0
    }
    song.instruments = {xm::instrument_with({testing_support::sine_sample(64)})};
    return song;
}

// The monitor of the null sink, recorded in this process with the time each piece arrived.
class MonitorRecording {
public:
    bool start(std::string* why) {
        setenv("PULSE_SOURCE", "null.monitor", 1);
        sdl_ = pc::host::SdlAudio::load(why);
        if (!sdl_) return false;
        if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
            *why = sdl_->GetError();
            return false;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 256; // about 5 ms: the resolution of the times
        want.callback = &MonitorRecording::arrived;
        want.userdata = this;
        device_ = sdl_->OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0) {
            *why = sdl_->GetError();
            return false;
        }
        sdl_->PauseAudioDevice(device_, 0);
        return true;
    }
    // Whether the recording has begun to arrive within `within`: the sound server may take a
    // while to start the stream, and what sounds before it would be missed.
    bool arriving(Clock::duration within) {
        const Clock::time_point until = Clock::now() + within;
        while (Clock::now() < until) {
            {
                std::lock_guard lock(mutex_);
                if (!pieces_.empty()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void stop() {
        if (device_) sdl_->CloseAudioDevice(device_);
        device_ = 0;
    }
    ~MonitorRecording() { stop(); }

    // When sound begins after at least `gap` of quiet.
    std::vector<Clock::time_point> onsets(float threshold, Clock::duration gap) {
        std::lock_guard lock(mutex_);
        std::vector<Clock::time_point> out;
        Clock::time_point quiet_since = Clock::time_point::min();
        bool quiet = true;
        for (const Piece& p : pieces_) {
            for (std::size_t i = 0; i < p.samples.size(); ++i) {
                // The last value of a piece was recorded as it arrived, the others before it.
                Clock::time_point t =
                    p.arrived -
                    std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(p.samples.size() - 1 - i) / rate));
                if (std::abs(p.samples[i]) < threshold) {
                    if (!quiet) quiet_since = t;
                    quiet = true;
                    continue;
                }
                if (quiet && (quiet_since == Clock::time_point::min() || t - quiet_since >= gap))
                    out.push_back(t);
                quiet = false;
            }
        }
        return out;
    }

    static constexpr int rate = 48000;

private:
    struct Piece {
        Clock::time_point arrived;
        std::vector<float> samples;
    };
    static void arrived(void* self, Uint8* stream, int bytes) {
        auto* me = static_cast<MonitorRecording*>(self);
        const auto* values = reinterpret_cast<const float*>(stream);
        Piece p{Clock::now(), std::vector<float>(values, values + bytes / 4)};
        std::lock_guard lock(me->mutex_);
        me->pieces_.push_back(std::move(p));
    }

    const pc::host::SdlAudio* sdl_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::vector<Piece> pieces_;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(ScreenAndSound, TheSoundStartsWithThePlayingScreenAndTheRowsKeepInStep) {
    if (testing_support::run("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
    testing_support::PulseServer server;
    if (!server.start()) GTEST_SKIP() << "no PulseAudio server could be started";
    MonitorRecording monitor;
    std::string why;
    ASSERT_TRUE(monitor.start(&why)) << why;
    ASSERT_TRUE(monitor.arriving(std::chrono::seconds(10))) << "the monitor records nothing";

    testing_support::TempDir scratch;
    scratch.write("song.xm", xm::build(beeping_song()));
    const fs::path korvan = fs::path(BIN_DIR) / "korvan";
    Pane pane(80, 25, scratch.path(),
              testing_support::quoted(korvan.string()) +
                  " song.xm --seconds 7 2> korvan.err; exec sleep 600",
              "-e LANG=C.UTF-8" + server.environment());

    // Every change of the row field, timed halfway between the look before and the look that saw
    // it.
    struct Change {
        Clock::time_point when;
        int row;
    };
    std::vector<Change> changes;
    testing_support::PaneLooker looker(pane);
    std::optional<Clock::time_point> playing_screen;
    Clock::time_point last_look = Clock::now();
    const Clock::time_point give_up = last_look + std::chrono::seconds(15);
    int row = -1;
    while (Clock::now() < give_up) {
        testing_support::Lines lines = looker.lines();
        Clock::time_point now = Clock::now();
        Clock::time_point seen = last_look + (now - last_look) / 2;
        last_look = now;
        if (lines.size() < 5) continue;
        if (!playing_screen && lines[3].find("in step") != std::string::npos) playing_screen = seen;
        int shown = testing_support::position(lines[4]).row;
        if (shown >= 0 && shown != row) {
            changes.push_back({seen, shown});
            row = shown;
        }
        if (playing_screen && now - *playing_screen > std::chrono::seconds(5)) break;
    }
    monitor.stop();
    ASSERT_TRUE(playing_screen) << testing_support::read_text(fs::path(scratch.path()) /
                                                              "korvan.err");

    std::vector<Clock::time_point> sounds = monitor.onsets(0.02f, std::chrono::milliseconds(150));
    ASSERT_GE(sounds.size(), 8u) << "the notes were heard";
    double start_delay = ms(sounds.front() - *playing_screen);
    std::printf("sound began %.1f ms after the playing screen\n", start_delay);
    EXPECT_GE(start_delay, -30.0);
    EXPECT_LE(start_delay, 100.0);

    // A note begins with the row after it on the screen (the row field shows the row to come).
    std::vector<double> offsets;
    for (Clock::time_point sound : sounds) {
        const Change* nearest = nullptr;
        for (const Change& c : changes) {
            if (c.row % rows_between_notes != 1) continue;
            if (!nearest ||
                std::chrono::abs(c.when - sound) < std::chrono::abs(nearest->when - sound))
                nearest = &c;
        }
        if (nearest) offsets.push_back(ms(nearest->when - sound));
    }
    ASSERT_GE(offsets.size(), 8u);
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    std::printf("screen minus sound over %zu notes: median %.1f ms, from %.1f to %.1f ms\n",
                sorted.size(), median, sorted.front(), sorted.back());
    EXPECT_LE(std::abs(median), 30.0);
    // A look at the pane takes a few milliseconds and the machine is shared: single notes may
    // stray a little further, but not by a row of 40 ms.
    std::size_t far =
        std::count_if(sorted.begin(), sorted.end(), [](double o) { return std::abs(o) > 30.0; });
    EXPECT_LE(far, sorted.size() / 5);
}

} // namespace
