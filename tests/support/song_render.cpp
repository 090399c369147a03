#include "support/song_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <unistd.h>

#include "korvan/render_song.h"
#include "libkorvan/engine.h"

namespace testing_support {

void RenderedSong::start() {
    machine().bus.set_recorder(nullptr);
    start_playback();
}

pc::host::SoundFile RenderedSong::render(double seconds, double* rendered, unsigned rate,
                                         unsigned loops) {
    std::string path = ::testing::TempDir() + "rendered_song_" + std::to_string(getpid()) + ".wav";
    korvan::SongRender job;
    job.path = path;
    job.rate = rate;
    job.seconds = seconds;
    job.loops = loops;
    korvan::Engine::Settings settings;
    settings.rate = rate;
    settings.loops = seconds > 0 ? 0 : loops;
    korvan::Engine engine(*this, settings);
    std::string error;
    double done = 0;
    EXPECT_TRUE(korvan::render_song(engine, job, &done, &error)) << error;
    if (rendered) *rendered = done;
    pc::host::SoundFile sound;
    EXPECT_TRUE(pc::host::read_sound_file(path, &sound, &error)) << error;
    std::remove(path.c_str());
    return sound;
}

xm::Sample sine_sample(int period, bool is_16bit) {
    xm::Sample s;
    s.is_16bit = is_16bit;
    double full = is_16bit ? 30000 : 120;
    for (int i = 0; i < period; ++i) {
        s.values.push_back(
            static_cast<int>(std::lround(full * std::sin(2 * std::numbers::pi * i / period))));
    }
    s.loop = xm::forward;
    s.loop_start = 0;
    s.loop_length = static_cast<std::uint32_t>(period * (is_16bit ? 2 : 1));
    return s;
}

std::vector<double> onsets(const std::vector<float>& mono, unsigned rate, float threshold,
                           double gap) {
    std::vector<double> out;
    auto quiet_needed = static_cast<std::size_t>(gap * rate);
    std::size_t quiet = quiet_needed;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        if (std::fabs(mono[i]) < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= quiet_needed) out.push_back(double(i) / rate);
        quiet = 0;
    }
    return out;
}

} // namespace testing_support
