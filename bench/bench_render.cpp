// Rendering speed: seconds of song per CPU second, for a 32-channel song with every voice busy (and
// the demo song when it is there), side by side with xmp and openmpt123 rendering the same module
// at the same rate with linear interpolation. Goal: at least 3 times the faster of the two, with
// the standard replay and with the full one (korvan --full), which is to be no slower than the
// standard. Also the CPU that real-time play costs (goal: under 1% of one core).
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "korvan/render_song.h"
#include "pc/host/audio.h"
#include "pc/machine.h"
#include "player/app/korerror.h"
#include "player/app/startup.h"
#include "player/song/song_memory.h"
#include "support/cpu_time.h"
#include "support/xm_builder.h"

using testing_support::cpu_seconds;

namespace {

constexpr unsigned rate = 48000;

// 32 channels, every one sounding all the time: looped 8-bit and 16-bit samples, forwards and back
// and forth, new notes every fourth row and slides and vibrato in between; eight order positions.
xm::Song busy_song() {
    xm::Song song;
    song.channels = 32;
    song.name = "busy";
    xm::Pattern p = xm::Pattern::blank(64);
    for (std::size_t r = 0; r < 64; ++r) {
        for (std::uint8_t c = 0; c < 32; ++c) {
            xm::Entry e;
            if (r % 4 == 0) {
                e.note = static_cast<std::uint8_t>(25 + (c * 7 + r) % 60);
                e.instrument = static_cast<std::uint8_t>(1 + c % 4);
                e.volume = 0x30;
            } else {
                e.effect = (r + c) % 2 ? 0x04 : 0x0A; // vibrato or a volume slide
                e.param = (r + c) % 2 ? 0x46 : 0x01;
            }
            p.rows[r].push_back(e);
        }
    }
    song.patterns = {p};
    song.orders = std::vector<std::uint8_t>(8, 0);
    for (int k = 0; k < 4; ++k) {
        xm::Instrument in;
        xm::Sample s;
        s.is_16bit = k % 2 == 1;
        int length = 1024 << k;
        for (int i = 0; i < length; ++i) {
            double v = std::sin(2 * M_PI * i * (k + 1) * 8 / length) * 0.7 +
                       std::sin(2 * M_PI * i * 37 / length) * 0.2;
            s.values.push_back(static_cast<int>(v * (s.is_16bit ? 32767 : 127)));
        }
        s.loop = k < 2 ? xm::forward : xm::ping_pong;
        s.loop_start = 0;
        s.loop_length = static_cast<std::uint32_t>(length * (s.is_16bit ? 2 : 1));
        in.samples.push_back(s);
        song.instruments.push_back(in);
    }
    return song;
}

std::string scratch() {
    return std::filesystem::temp_directory_path().string() + "/";
}

const std::string& busy_song_path() {
    static const std::string path = [] {
        std::string p = scratch() + "bench_busy_32.xm";
        auto bytes = xm::build(busy_song());
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

std::string demo_path() {
    return std::string(SOURCE_DIR) + "/assets/demo.xm";
}

// As the player starts and stops, on a freshly powered machine, with either replay.
void start_song(const std::string& path, bool full = false) {
    pc::machine().power_on({0x220});
    korvan::release_song();
    korvan::choose_replay(full ? korvan::Replay::full : korvan::Replay::standard);
    korvan::start_up(path.c_str());
    korvan::choose_replay(korvan::Replay::standard);
}
void stop_song() {
    korvan::shut_down();
}

std::map<std::string, double> g_speed; // "player/song" -> seconds of song per CPU second

void report(benchmark::State& state, const std::string& key, double song_seconds, double cpu) {
    state.SetIterationTime(cpu);
    double speed = cpu > 0 ? song_seconds / cpu : 0;
    g_speed[key] = speed;
    state.counters["song_s"] = song_seconds;
    state.counters["x_realtime"] = speed;
}

// Each player renders each song this often; the fastest run counts, as this machine is shared.
constexpr int runs = 3;

void korvan_render(benchmark::State& state, const std::string& path, const std::string& key,
                   bool full = false) {
    for (auto _ : state) {
        double seconds = 0, best = 1e9;
        for (int run = 0; run < runs; ++run) {
            start_song(path, full);
            korvan::SongRender job{.path = scratch() + "bench_korvan.wav", .rate = rate};
            std::string error;
            double cpu = cpu_seconds();
            bool ok = korvan::render_song(job, &seconds, &error);
            best = std::min(best, cpu_seconds() - cpu);
            stop_song();
            if (!ok) state.SkipWithError(error.c_str());
        }
        report(state, key, seconds, best);
    }
}

// Runs a program to its end; its CPU time, or a negative number when it failed.
double child_cpu(std::vector<std::string> args) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        FILE* quiet = std::freopen("/dev/null", "w", stdout);
        (void)quiet;
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Song seconds in a 16-bit stereo WAV file, from its size.
double wav_seconds(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return double(st.st_size - 44) / 4 / rate;
}

void other_player(benchmark::State& state, const std::string& player, const std::string& path,
                  const std::string& key) {
    std::string out = scratch() + "bench_" + player + ".wav";
    std::vector<std::string> args;
    if (player == "xmp") {
        args = {"xmp", "-q", "-f", std::to_string(rate), "-i", "linear", "-o", out, path};
    } else {
        args = {"openmpt123",         "--batch",    "-q",      "--filter", "2", "--samplerate",
                std::to_string(rate), "--no-float", "--force", "-o",       out, path};
    }
    for (auto _ : state) {
        double best = 1e9;
        for (int run = 0; run < runs; ++run) {
            std::remove(out.c_str());
            double cpu = child_cpu(args);
            if (cpu < 0) {
                state.SkipWithError((player + " is not there or failed").c_str());
                return;
            }
            best = std::min(best, cpu);
        }
        report(state, key, wav_seconds(out), best);
    }
    std::remove(out.c_str());
}

void compare(benchmark::State& state, const std::string& song) {
    for (auto _ : state) state.SetIterationTime(1e-9);
    double ours = g_speed[song + "/korvan"];
    double full = g_speed[song + "/korvan_full"];
    double best = std::max(g_speed[song + "/xmp"], g_speed[song + "/openmpt123"]);
    if (best > 0) state.counters["times_faster_than_best_other"] = ours / best;
    if (best > 0) state.counters["full_times_faster_than_best_other"] = full / best;
    if (ours > 0) state.counters["full_speed_of_default"] = full / ours;
}

// Real-time play without a device: the silent pacer pulls at the wall clock's rate.
void realtime_cpu(benchmark::State& state, const std::string& path) {
    setenv("SDL_AUDIODRIVER", "none-at-all", 1);
    for (auto _ : state) {
        start_song(path);
        std::string why;
        auto output = pc::host::RealtimeOutput::open(rate, &why);
        double cpu = cpu_seconds();
        auto wall = std::chrono::steady_clock::now();
        output->start();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        output->stop();
        cpu = cpu_seconds() - cpu;
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        stop_song();
        state.SetIterationTime(cpu);
        state.counters["cpu_percent_of_one_core"] = 100 * cpu / elapsed;
    }
    unsetenv("SDL_AUDIODRIVER");
}

void register_song(const std::string& name, const std::string& path) {
    auto add = [](const std::string& n, auto f) {
        benchmark::RegisterBenchmark(n.c_str(), f)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("render/" + name + "/korvan",
        [=](benchmark::State& s) { korvan_render(s, path, name + "/korvan"); });
    add("render/" + name + "/korvan_full",
        [=](benchmark::State& s) { korvan_render(s, path, name + "/korvan_full", true); });
    add("render/" + name + "/xmp",
        [=](benchmark::State& s) { other_player(s, "xmp", path, name + "/xmp"); });
    add("render/" + name + "/openmpt123",
        [=](benchmark::State& s) { other_player(s, "openmpt123", path, name + "/openmpt123"); });
    add("render/" + name + "/compared", [=](benchmark::State& s) { compare(s, name); });
    add("realtime/" + name, [=](benchmark::State& s) { realtime_cpu(s, path); });
}

// Every player runs on the processor this program started on (the children inherit it): the
// processors of a shared machine can differ in speed by half, which would decide the comparison.
void stay_on_this_processor() {
    int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

} // namespace

int main(int argc, char** argv) {
    stay_on_this_processor();
    korvan::set_korerror_hook([](std::int32_t n) {
        std::fprintf(stderr, "load error %d\n", n);
        std::exit(1);
    });
    register_song("busy32", busy_song_path());
    if (std::filesystem::exists(demo_path())) register_song("demo", demo_path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(busy_song_path().c_str());
    std::remove((scratch() + "bench_korvan.wav").c_str());
    return 0;
}
