// Loading and uploading modules of 16-bit and 8-bit samples. Every sample byte reaches card memory
// through the port bus, five port writes a byte, as the tests observe it.
//
// StartUp1_5MB is what a run of korvan pays before the first sound: a freshly powered card, its
// set-up, and the loading and upload of a 1.5 MB song, each time into memory that nothing has
// touched yet. Goal: under 15 ms of processor time.
#include <benchmark/benchmark.h>

#include <memory>

#include "libkorvan/engine.h"
#include "support/xm_builder.h"

namespace {

// `instruments` instruments of two samples: 64 KB of 16-bit and 64 KB of 8-bit values each (24 of
// them make 3 MB of sample data), and 32 patterns of 64 busy rows.
xm::Song song_of(int instruments) {
    xm::Song song;
    song.channels = 8;
    for (int n = 0; n < 32; ++n) {
        song.orders.push_back(static_cast<std::uint8_t>(n));
        xm::Pattern p = xm::Pattern::blank(64);
        for (std::size_t r = 0; r < 64; ++r)
            for (std::uint8_t c = 0; c < 8; ++c)
                p.rows[r].push_back({static_cast<std::uint8_t>(1 + (r + c) % 96),
                                     static_cast<std::uint8_t>(1 + c), 0x40, 0x0A, 0x0F});
        song.patterns.push_back(p);
    }
    for (int n = 0; n < instruments; ++n) {
        xm::Instrument in;
        std::vector<int> wide(32 * 1024), narrow(64 * 1024);
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<int>((i * 2654435761u >> 16) & 0xFFFF) - 32768;
        for (std::size_t i = 0; i < narrow.size(); ++i)
            narrow[i] = static_cast<int>((i * 40503u >> 8) & 0xFF) - 128;
        in.samples.push_back({.values = wide,
                              .is_16bit = true,
                              .loop = xm::forward,
                              .loop_start = 1000,
                              .loop_length = 20000});
        in.samples.push_back(
            {.values = narrow, .loop = xm::ping_pong, .loop_start = 4000, .loop_length = 6000});
        song.instruments.push_back(in);
    }
    return song;
}

// The song forgotten, the placeholders laid again on the same machine.
void clear_song(korvan::Player& p) {
    p.memory.release();
    static_cast<korvan::SongData&>(p) = korvan::SongData{};
    p.Init_Instruments();
    p.Init_Channels();
}

void BM_LoadAndUpload3MB(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = xm::build(song_of(24));
    xm::TempFile file(bytes);
    korvan::Engine engine{korvan::Engine::Settings{}};
    korvan::Player& p = engine.player();
    p.Init_Gus(0x220);
    for (auto _ : state) {
        state.PauseTiming();
        clear_song(p);
        state.ResumeTiming();
        p.load_module(file.path().c_str());
        benchmark::DoNotOptimize(p.GusDramStart);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_LoadAndUpload3MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartUp1_5MB(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = xm::build(song_of(12));
    xm::TempFile file(bytes);
    for (auto _ : state) {
        // A new machine and player each time: the song's memory and the card's are untouched.
        state.PauseTiming();
        auto engine = std::make_unique<korvan::Engine>(korvan::Engine::Settings{});
        state.ResumeTiming();
        korvan::Player& p = engine->player();
        p.Init_Gus(0x220);
        p.load_module(file.path().c_str());
        benchmark::DoNotOptimize(p.GusDramStart);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["goal_ms"] = 15;
}
BENCHMARK(BM_StartUp1_5MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
