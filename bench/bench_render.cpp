// Rendering speed: seconds of song per CPU second, for a 32-channel song with every voice busy (and
// the demo song when it is there), side by side with xmp and openmpt123 rendering the same module
// at the same rate with linear interpolation. Goal: at least 3 times the faster of the two, with
// the standard replay and with the full one (korvan --full), which is to be no slower than the
// standard. Also the CPU that real-time play costs (goal: under 1% of one core).
//
// And whole processes, start-up included: the korvan program (with either replay), xmp and
// openmpt123 each render 60 s of a song of 10, 24 and 32 channels, of the busy 32-channel song and
// of the demo into a WAV file at 48 kHz, and their processor time is compared. Goals: korvan takes
// at least 3 times less than the faster of the two, and korvan --full no more than korvan. The
// 10- and 32-channel songs are real ones from Debian game packages (tools/real-songs.sh fetches
// them into $REAL_SONGS_DIR, default /tmp/korvan-real-songs); none there has 24 channels, so that
// one is the busy song with 24 channels, built by the fixture builder.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_once.h"
#include "korvan/render_song.h"
#include "libkorvan/engine.h"
#include "pc/host/audio.h"
#include "support/busy_song.h"
#include "support/cpu_time.h"
#include "support/files.h"
#include "support/xm_builder.h"

using testing_support::cpu_seconds;

namespace {

constexpr unsigned rate = 48000;

std::string scratch() {
    return std::filesystem::temp_directory_path().string() + "/";
}

// The busy song with this many channels, written once into the scratch folder.
std::string busy_song_path(std::uint8_t channels) {
    std::string p = scratch() + "bench_busy_" + std::to_string(channels) + ".xm";
    if (!std::filesystem::exists(p))
        testing_support::write_file(p, xm::build(xm::busy_song(channels)));
    return p;
}

std::string demo_path() {
    return std::string(SOURCE_DIR) + "/assets/demo.xm";
}

// As the player starts, on a machine of its own, with either replay.
std::unique_ptr<korvan::Engine> start_song(const std::string& path, bool full = false) {
    korvan::Engine::Settings settings;
    settings.rate = rate;
    settings.full = full;
    settings.console = stderr;
    auto engine = std::make_unique<korvan::Engine>(settings);
    try {
        engine->open_file(path.c_str());
    } catch (const korvan::FatalError& e) {
        std::fprintf(stderr, "load error %d\n", e.number);
        std::exit(1);
    }
    return engine;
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
            std::unique_ptr<korvan::Engine> engine = start_song(path, full);
            korvan::SongRender job{.path = scratch() + "bench_korvan.wav", .rate = rate};
            std::string error;
            double cpu = cpu_seconds();
            bool ok = korvan::render_song(*engine, job, &seconds, &error);
            best = std::min(best, cpu_seconds() - cpu);
            if (!ok) state.SkipWithError(error.c_str());
        }
        report(state, key, seconds, best);
    }
}

// Song seconds in a 16-bit stereo WAV file, from its size.
double wav_seconds(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return double(st.st_size - 44) / 4 / rate;
}

void compare(benchmark::State& state, const std::string& song) {
    for (auto _ : state) state.SetIterationTime(1e-9);
    double ours = g_speed[song + "/korvan"];
    double full = g_speed[song + "/korvan_full"];
    double best = std::max(g_speed[song + "/xmp"], g_speed[song + "/openmpt123"]);
    if (best > 0) state.counters["times_faster_than_best_other"] = ours / best;
    if (best > 0 && full > 0) state.counters["full_times_faster_than_best_other"] = full / best;
    if (ours > 0 && full > 0) state.counters["full_speed_of_default"] = full / ours;
}

// Whole processes: each player renders 60 s of the song into a WAV file.
constexpr int process_seconds = 60;

std::vector<std::string> process_command(const std::string& player, const std::string& song,
                                         const std::string& out) {
    const std::string seconds = std::to_string(process_seconds);
    if (player == "korvan" || player == "korvan_full") {
        // The program beside this benchmark, from the same build.
        std::string korvan =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/korvan";
        std::vector<std::string> command = {korvan,      song,    "--render", out,
                                            "--seconds", seconds, "--rate",   std::to_string(rate)};
        if (player == "korvan_full") command.push_back("--full");
        return command;
    }
    if (player == "xmp")
        return {"xmp", "-q", "-f", std::to_string(rate), "-i", "linear", "-l", "-t", seconds,
                "-o",  out,  song};
    return {"openmpt123",
            "--batch",
            "-q",
            "--filter",
            "2",
            "--samplerate",
            std::to_string(rate),
            "--no-float",
            "--force",
            "--repeat",
            "-1",
            "--end-time",
            seconds,
            "-o",
            out,
            song};
}

// The least CPU time of `runs` runs of a program that writes `out`; negative, with the benchmark
// skipped, when it is not there or fails.
double best_child_cpu(benchmark::State& state, const std::vector<std::string>& args,
                      const std::string& out) {
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        std::remove(out.c_str());
        double cpu = testing_support::child_cpu_seconds(args);
        if (cpu < 0) {
            state.SkipWithError((args[0] + " is not there or failed").c_str());
            return -1;
        }
        best = std::min(best, cpu);
    }
    return best;
}

void whole_process(benchmark::State& state, const std::string& player, const std::string& song,
                   const std::string& key) {
    const std::string out = scratch() + "bench_process_" + player + ".wav";
    const std::vector<std::string> command = process_command(player, song, out);
    for (auto _ : state) {
        const double best = best_child_cpu(state, command, out);
        if (best < 0) return;
        const double song_seconds = wav_seconds(out);
        state.SetIterationTime(best);
        g_speed[key] = best > 0 ? song_seconds / best : 0;
        state.counters["song_s"] = song_seconds;
        state.counters["cpu_ms"] = best * 1000;
    }
    std::remove(out.c_str());
}

using bench::add_run_once;

void register_process(const std::string& name, const std::string& path) {
    for (const char* player : {"korvan", "korvan_full", "xmp", "openmpt123"}) {
        std::string key = "process " + name + "/" + player;
        add_run_once("process/" + name + "/" + player,
                     [=](benchmark::State& s) { whole_process(s, player, path, key); });
    }
    add_run_once("process/" + name + "/compared",
                 [=](benchmark::State& s) { compare(s, "process " + name); });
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
        const double best = best_child_cpu(state, args, out);
        if (best < 0) return;
        report(state, key, wav_seconds(out), best);
    }
    std::remove(out.c_str());
}

// Real-time play without a device: the silent pacer pulls at the wall clock's rate.
void realtime_cpu(benchmark::State& state, const std::string& path) {
    setenv("SDL_AUDIODRIVER", "none-at-all", 1);
    for (auto _ : state) {
        std::unique_ptr<korvan::Engine> engine = start_song(path);
        std::string why;
        auto output = pc::host::RealtimeOutput::open(engine->machine(), rate, &why);
        double cpu = cpu_seconds();
        auto wall = std::chrono::steady_clock::now();
        output->start();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        output->stop();
        cpu = cpu_seconds() - cpu;
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        state.SetIterationTime(cpu);
        state.counters["cpu_percent_of_one_core"] = 100 * cpu / elapsed;
    }
    unsetenv("SDL_AUDIODRIVER");
}

void register_song(const std::string& name, const std::string& path) {
    add_run_once("render/" + name + "/korvan",
                 [=](benchmark::State& s) { korvan_render(s, path, name + "/korvan"); });
    add_run_once("render/" + name + "/korvan_full",
                 [=](benchmark::State& s) { korvan_render(s, path, name + "/korvan_full", true); });
    add_run_once("render/" + name + "/xmp",
                 [=](benchmark::State& s) { other_player(s, "xmp", path, name + "/xmp"); });
    add_run_once("render/" + name + "/openmpt123", [=](benchmark::State& s) {
        other_player(s, "openmpt123", path, name + "/openmpt123");
    });
    add_run_once("render/" + name + "/compared", [=](benchmark::State& s) { compare(s, name); });
    add_run_once("realtime/" + name, [=](benchmark::State& s) { realtime_cpu(s, path); });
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
    register_song("busy32", busy_song_path(32));
    if (std::filesystem::exists(demo_path())) register_song("demo", demo_path());
    const char* real = std::getenv("REAL_SONGS_DIR");
    const std::string games =
        std::string(real ? real : "/tmp/korvan-real-songs") + "/root/usr/share/games/";
    const std::string ten = games + "bomberclone/music/cerror-bomberclone_numero_2.xm";
    const std::string thirty_two = games + "criticalmass/lg-criti.xm";
    if (std::filesystem::exists(ten)) register_process("10ch", ten);
    register_process("24ch-built", busy_song_path(24));
    if (std::filesystem::exists(thirty_two)) register_process("32ch", thirty_two);
    // The two songs of the in-process measures, as whole processes too.
    register_process("busy32", busy_song_path(32));
    if (std::filesystem::exists(demo_path())) register_process("demo", demo_path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (std::uint8_t channels : {24, 32}) std::remove(busy_song_path(channels).c_str());
    std::remove((scratch() + "bench_korvan.wav").c_str());
    return 0;
}
