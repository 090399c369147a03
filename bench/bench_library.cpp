// libkorvan against the korvan program, in the same run: a whole song rendered into a WAV file
// through korvan_render (open, render, write, close, in this process) and by `korvan SONG --render`
// (a whole process), on the demo song and a 32-channel song with every voice busy, with both
// replays. Goal: the library no slower than the program (its speed over the program's at least 1).
// The library's render into memory alone (no file) is reported beside them.
//
// Also: two songs (two handles of one song) rendered at once on two threads against the same two
// one after the other (wall time; goal: close to twice as fast on a machine with two free cores),
// and the memory an open song takes: the growth of the resident set over 16 open handles, just
// opened and after a second of sound each. The card's 8 MB and the song's memory are mapped, and
// only the pages written are resident; both ask for huge pages, which where the system grants them
// (transparent huge pages "madvise" or "always") make each of the two regions 2 MB resident at its
// first write. The same is measured with huge pages turned off for this process (small_pages).
#include <benchmark/benchmark.h>
#include <korvan/korvan.h>
#include <malloc.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_once.h"
#include "support/busy_song.h"
#include "support/cpu_time.h"
#include "support/files.h"
#include "support/xm_builder.h"

namespace {

constexpr unsigned rate = 48000;
// Each way of rendering runs this often, taking turns; the fastest run counts, as the machine is
// shared.
constexpr int runs = 5;

std::string scratch() {
    return std::filesystem::temp_directory_path().string() + "/";
}

std::string demo_path() {
    return std::string(SOURCE_DIR) + "/assets/demo.xm";
}

std::string busy_path() {
    const std::string path = scratch() + "bench_library_busy32.xm";
    if (!std::filesystem::exists(path))
        testing_support::write_file(path, xm::build(xm::busy_song(32)));
    return path;
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A WAV header for `frames` stereo 16-bit frames, little-endian as on this machine.
void write_header(std::FILE* out, std::uint32_t frames) {
    const std::uint32_t data = frames * 4;
    const std::uint32_t fields[] = {36 + data, 16, 0x00020001, rate, rate * 4, 0x00100004};
    std::fwrite("RIFF", 1, 4, out);
    std::fwrite(&fields[0], 4, 1, out);
    std::fwrite("WAVEfmt ", 1, 8, out);
    std::fwrite(&fields[1], 4, 5, out);
    std::fwrite("data", 1, 4, out);
    std::fwrite(&data, 4, 1, out);
}

// The song through the library into a WAV file, as examples/render.c writes it; song seconds.
double library_render(const std::string& song, const std::string& out, unsigned flags) {
    korvan* k = nullptr;
    if (korvan_open_file(song.c_str(), rate, flags, &k) != KORVAN_OK) return -1;
    std::FILE* file = std::fopen(out.c_str(), "wb");
    write_header(file, 0);
    std::vector<std::int16_t> block(2 * 16384);
    std::uint64_t frames = 0;
    long n;
    while ((n = korvan_render(k, block.data(), 16384)) > 0) {
        std::fwrite(block.data(), 4, static_cast<std::size_t>(n), file);
        frames += static_cast<std::uint64_t>(n);
    }
    korvan_close(k);
    std::fseek(file, 0, SEEK_SET);
    write_header(file, static_cast<std::uint32_t>(frames));
    std::fclose(file);
    return double(frames) / rate;
}

// The program beside this benchmark, from the same build, as a whole process: its CPU time.
double program_render(const std::string& song, const std::string& out, unsigned flags) {
    const std::string korvan =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/korvan";
    std::vector<std::string> args = {korvan, song, "--render", out};
    if (flags & KORVAN_FULL) args.push_back("--full");
    return testing_support::child_cpu_seconds(args);
}

// Every frame of a song into memory; its frames.
std::size_t render_in_memory(const std::vector<std::uint8_t>& bytes, unsigned flags) {
    korvan* k = nullptr;
    if (korvan_open_memory(bytes.data(), bytes.size(), rate, flags, &k) != KORVAN_OK) return 0;
    std::vector<std::int16_t> block(2 * 16384);
    std::size_t frames = 0;
    long n;
    while ((n = korvan_render(k, block.data(), 16384)) > 0) frames += static_cast<std::size_t>(n);
    korvan_close(k);
    return frames;
}

// Both ways, in turns, on the processor this program started on (the child inherits it): the
// processors of a shared machine can differ in speed by half.
void library_and_program(benchmark::State& state, const std::string& song, unsigned flags) {
    const std::string library_out = scratch() + "bench_library.wav";
    const std::string program_out = scratch() + "bench_library_program.wav";
    const std::vector<std::uint8_t> bytes = testing_support::read_file(song);
    for (auto _ : state) {
        double best_library = 1e9, best_program = 1e9, best_memory = 1e9, seconds = 0;
        for (int run = 0; run < runs; ++run) {
            double cpu = cpu_seconds();
            seconds = library_render(song, library_out, flags);
            best_library = std::min(best_library, cpu_seconds() - cpu);
            cpu = cpu_seconds();
            render_in_memory(bytes, flags);
            best_memory = std::min(best_memory, cpu_seconds() - cpu);
            const double program = program_render(song, program_out, flags);
            if (seconds <= 0 || program < 0) {
                state.SkipWithError("a render failed");
                return;
            }
            best_program = std::min(best_program, program);
        }
        if (testing_support::read_file(library_out) != testing_support::read_file(program_out)) {
            state.SkipWithError("the library's WAV file differs from the program's");
            return;
        }
        state.SetIterationTime(best_library);
        state.counters["song_s"] = seconds;
        state.counters["library_ms"] = best_library * 1000;
        state.counters["program_ms"] = best_program * 1000;
        state.counters["library_no_file_ms"] = best_memory * 1000;
        state.counters["library_x_realtime"] = seconds / best_library;
        state.counters["program_x_realtime"] = seconds / best_program;
        state.counters["library_speed_of_program"] = best_program / best_library;
    }
    std::remove(library_out.c_str());
    std::remove(program_out.c_str());
}

cpu_set_t g_all_processors;

// Two handles of the same song, so that neither thread waits for the other at the end.
void two_threads(benchmark::State& state, const std::string& song, unsigned flags) {
    sched_setaffinity(0, sizeof g_all_processors, &g_all_processors);
    const std::vector<std::uint8_t> a = testing_support::read_file(song);
    const std::vector<std::uint8_t>& b = a;
    for (auto _ : state) {
        double best_serial = 1e9, best_parallel = 1e9;
        for (int run = 0; run < runs; ++run) {
            double start = wall_seconds();
            render_in_memory(a, flags);
            render_in_memory(b, flags);
            best_serial = std::min(best_serial, wall_seconds() - start);
            start = wall_seconds();
            std::thread first([&] { render_in_memory(a, flags); });
            std::thread second([&] { render_in_memory(b, flags); });
            first.join();
            second.join();
            best_parallel = std::min(best_parallel, wall_seconds() - start);
        }
        state.SetIterationTime(best_parallel);
        state.counters["one_after_other_ms"] = best_serial * 1000;
        state.counters["two_threads_ms"] = best_parallel * 1000;
        state.counters["speedup"] = best_serial / best_parallel;
    }
}

double resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024;
}

double virtual_kb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    statm >> size;
    return double(size) * double(sysconf(_SC_PAGESIZE)) / 1024;
}

double heap_kb() {
    return double(mallinfo2().uordblks) / 1024;
}

void memory_per_song(benchmark::State& state, const std::string& song, unsigned flags,
                     bool small_pages) {
    constexpr int handles = 16;
    const std::vector<std::uint8_t> bytes = testing_support::read_file(song);
    prctl(PR_SET_THP_DISABLE, small_pages ? 1 : 0, 0, 0, 0);
    for (auto _ : state) {
        std::vector<korvan*> open;
        const double rss = resident_kb(), vm = virtual_kb(), heap = heap_kb();
        for (int i = 0; i < handles; ++i) {
            korvan* k = nullptr;
            korvan_open_memory(bytes.data(), bytes.size(), rate, flags, &k);
            open.push_back(k);
        }
        const double rss_open = resident_kb(), vm_open = virtual_kb(), heap_open = heap_kb();
        std::vector<std::int16_t> block(2 * rate);
        for (korvan* k : open) korvan_render(k, block.data(), rate);
        const double rss_played = resident_kb();
        for (korvan* k : open) korvan_close(k);
        state.SetIterationTime(1e-9);
        state.counters["resident_kb_per_open_song"] = (rss_open - rss) / handles;
        state.counters["resident_kb_per_song_after_1s"] = (rss_played - rss) / handles;
        state.counters["heap_kb_per_open_song"] = (heap_open - heap) / handles;
        state.counters["virtual_kb_per_open_song"] = (vm_open - vm) / handles;
        state.counters["resident_kb_left_after_close"] = (resident_kb() - rss);
    }
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

using bench::add_run_once;

} // namespace

int main(int argc, char** argv) {
    sched_getaffinity(0, sizeof g_all_processors, &g_all_processors);
    const int here = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(here < 0 ? 0 : here, &one);
    const std::pair<std::string, std::string> songs[] = {{"demo", demo_path()},
                                                         {"busy32", busy_path()}};
    for (const auto& [name, path] : songs) {
        for (unsigned flags : {0u, unsigned{KORVAN_FULL}}) {
            const std::string replay = flags ? "full" : "standard";
            add_run_once("render/" + name + "/" + replay, [=, path = path](benchmark::State& s) {
                sched_setaffinity(0, sizeof one, &one);
                library_and_program(s, path, flags);
            });
        }
    }
    for (const auto& [name, path] : songs)
        for (unsigned flags : {0u, unsigned{KORVAN_FULL}})
            add_run_once("two_songs_two_threads/" + name + "/" + (flags ? "full" : "standard"),
                         [=, path = path](benchmark::State& s) { two_threads(s, path, flags); });
    for (bool small_pages : {false, true})
        for (const auto& [name, path] : songs)
            for (unsigned flags : {0u, unsigned{KORVAN_FULL}})
                add_run_once(std::string(small_pages ? "memory_small_pages/" : "memory/") + name +
                                 "/" + (flags ? "full" : "standard"),
                             [=, path = path](benchmark::State& s) {
                                 memory_per_song(s, path, flags, small_pages);
                             });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(busy_path().c_str());
    return 0;
}
