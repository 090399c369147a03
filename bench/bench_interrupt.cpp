// The work of one timer interrupt (timer_rtn) with 32 busy channels: both envelope routines, the
// tick effects of every channel and, on a row interrupt, a row with a note on every channel. Goal:
// under 20 microseconds for a row interrupt. The full replay's tick (korvan --full) on the same
// song beside it, as an average over rows and the ticks between them.
#include <benchmark/benchmark.h>

#include <vector>

#include "libkorvan/engine.h"
#include "support/xm_builder.h"

namespace {

using namespace korvan;

constexpr int channels = 32;

// 32 channels, 64 rows: every entry a note with its instrument, a volume-column command and a
// continuous effect; the instruments carry looping volume and panning envelopes.
xm::Song busy_song() {
    xm::Song song;
    song.channels = channels;
    song.orders = {0};
    xm::Pattern p;
    const std::uint8_t effects[][2] = {{0x04, 0x46}, {0x0A, 0x21}, {0x01, 0x02}, {0x07, 0x34},
                                       {0x06, 0x01}, {0x03, 0x08}, {0x02, 0x03}, {0x0E, 0x93}};
    for (int r = 0; r < 64; ++r) {
        xm::Row row;
        for (int c = 0; c < channels; ++c) {
            const auto* e = effects[(r + c) % 8];
            row.push_back({static_cast<std::uint8_t>(25 + (r * 7 + c * 5) % 48),
                           static_cast<std::uint8_t>(1 + c % 4),
                           static_cast<std::uint8_t>(0x20 + c), e[0], e[1]});
        }
        p.rows.push_back(row);
    }
    song.patterns = {p};
    for (int k = 0; k < 4; ++k) {
        xm::Instrument in;
        xm::Sample s;
        s.values.assign(2000, 0);
        for (std::size_t i = 0; i < s.values.size(); ++i) s.values[i] = int(i % 200) - 100;
        s.loop = k % 2 ? xm::ping_pong : xm::forward;
        s.loop_start = 100;
        s.loop_length = 1800;
        s.volume = 48;
        in.samples.push_back(s);
        in.volume_envelope.points = {{0, 64}, {8, 40}, {20, 52}, {40, 30}};
        in.volume_envelope.type = xm::env_on | xm::env_loop;
        in.volume_envelope.loop_start = 1;
        in.volume_envelope.loop_end = 3;
        in.panning_envelope.points = {{0, 0}, {6, 64}, {12, 20}};
        in.panning_envelope.type = xm::env_on | xm::env_loop;
        in.panning_envelope.loop_start = 0;
        in.panning_envelope.loop_end = 2;
        song.instruments.push_back(in);
    }
    return song;
}

// The busy song loaded on a machine of its own, its tempo set as start-up sets it.
Player& busy_player() {
    static Engine engine{Engine::Settings{}};
    static bool loaded = false;
    if (!loaded) {
        Player& p = engine.player();
        p.prepare_to_load();
        const std::vector<std::uint8_t> bytes = xm::build(busy_song());
        p.load_module_bytes(bytes.data(), bytes.size());
        p.set_song_tempo();
        loaded = true;
    }
    return engine.player();
}

// Sets the clock so that this interrupt runs the volume envelopes and a tick, and, when `row`, ends
// the row so that the next one is read.
void arm_interrupt(Player& p, bool row) {
    p.volticks = 1;
    p.wticks = p.ticks_to_wait;
    p.Actual_Tick = row ? static_cast<std::int16_t>(p.Speed.load()) : 0;
}

// Inside the interrupt the processor is held for the whole pass, as the audio thread holds it.
void BM_RowInterrupt(benchmark::State& state) {
    Player& p = busy_player();
    pc::Cpu::Hold processor(p.cpu());
    for (auto _ : state) {
        arm_interrupt(p, true); // three stores: nothing beside the interrupt's own work
        p.timer_rtn();
    }
}
BENCHMARK(BM_RowInterrupt)->Unit(benchmark::kMicrosecond);

void BM_TickInterrupt(benchmark::State& state) {
    Player& p = busy_player();
    pc::Cpu::Hold processor(p.cpu());
    arm_interrupt(p, true);
    p.timer_rtn(); // a row of notes and effects to tick on
    for (auto _ : state) {
        arm_interrupt(p, false);
        p.timer_rtn();
    }
}
BENCHMARK(BM_TickInterrupt)->Unit(benchmark::kMicrosecond);

// Runs after the standard replay's measures: the full replay takes the card's voices over.
void BM_FullReplayTick(benchmark::State& state) {
    Player& p = busy_player();
    pc::Cpu::Hold processor(p.cpu());
    p.prepare_song();
    for (auto _ : state) p.replay_tick();
}
BENCHMARK(BM_FullReplayTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
