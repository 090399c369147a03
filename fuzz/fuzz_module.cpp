// Loads arbitrary bytes as a module, as the player loads the bytes of a file, makes
// the song report of --info, then plays what was loaded for 2,000 ticks, reading rows often, and
// 2,000 ticks of the full replay.
//
// The song memory is limited to the placeholders plus the input's size, so that the out-of-memory
// errors are reached too. A numbered error ends the run quietly only when the song memory really
// refused a buffer, or when the input does not begin as an XM module; any other error would be a
// fault and aborts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "pc/machine.h"
#include "player/app/player.h"
#include "player/info/song_report.h"

namespace {

// The song as the timer interrupt plays it: envelopes and tick effects on every pass, and a row
// when the tick count passes the speed. The speed counts as at most 3 here, so that every input
// reads hundreds of rows; now and then the skip-back key moves the order position as the keyboard
// loop would.
void play(korvan::Player& p, int ticks) {
    p.set_song_tempo();
    p.volticks = 0; // as init_timer leaves it, so every input plays the same way
    for (int v = 0; v < 32; ++v) p.UltraSetPanning(v, 32);
    for (int tick = 0; tick < ticks; ++tick) {
        p.Process_Envelopes();
        p.Process_TickEffects();
        ++p.Actual_Tick;
        if (p.Actual_Tick > std::min<int>(p.Speed, 3)) {
            p.Actual_Tick = 0;
            p.Process_Row();
        }
        if (tick % 97 == 96) {
            p.Songpos -= 2;
            p.Break_The_Pattern = 1;
        }
    }
}

// The full replay's ticks, with the skip key now and then.
void play_full(korvan::Player& p, int ticks) {
    p.prepare_song();
    for (int tick = 0; tick < ticks; ++tick) {
        p.replay_tick();
        if (tick % 97 == 96) {
            p.Songpos -= 2;
            p.Break_The_Pattern = 1;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A machine and a player of its own for every input; messages go to its screen.
    auto machine = std::make_unique<pc::Machine>();
    machine->set_console_on_screen(true);
    auto player = std::make_unique<korvan::Player>(*machine);
    korvan::Player& p = *player;
    p.Init_Gus(0x220);
    p.speaker_off();
    p.Init_Instruments();
    p.Init_Channels();
    p.memory.set_limit(p.memory.used() + size);
    const std::size_t refusals_before = p.memory.refusals();
    try {
        p.load_module_bytes(data, size);
    } catch (const korvan::FatalError& e) {
        const bool out_of_memory = e.number >= 2 && e.number <= 4;
        if (out_of_memory && p.memory.refusals() > refusals_before) return 0;
        if (e.number == 5) return 0; // not an XM module: refused before anything is read
        std::abort();
    }
    korvan::info::report_lines(korvan::info::report_loaded_song(p.song_data())); // --info's
    play(p, 2000);
    play_full(p, 2000);
    return 0;
}
