#include "player/app/startup.h"

#include <cstring>

#include "player/app/kormain.h"
#include "player/app/screens.h"
#include "player/app/scrnio.h"
#include "player/clock/tempo.h"
#include "player/clock/timer.h"
#include "player/full/full_player.h"
#include "player/gf1/gus.h"
#include "player/replay/channel.h"
#include "player/song/instrument_table.h"
#include "player/song/xm_loader.h"
#include "player/song/xm_records.h"

namespace korvan {

namespace {
Replay chosen_replay = Replay::standard;
} // namespace

void choose_replay(Replay replay) {
    chosen_replay = replay;
}

void prepare_to_load() {
    Init_Gus(0x220); // the base port when ULTRASND names none
    speaker_off();
    Break_The_Pattern = 0;
    Init_Instruments();
    Init_Channels();
}

void start_up(const char* modulename) {
    prepare_to_load();
    // The playing screen before loading, so that the loader's progress shows in its status row.
    std::memcpy(screen, KORMAIN.data(), KORMAIN.size());
    load_module(modulename);
    row_changed = 0;
    set_song_tempo();
    if (chosen_replay == Replay::full)
        full::start_playback();
    else
        start_playback();
    cls();
    show_mainscreen();
}

void set_song_tempo() {
    Set_Timer_Defaults();
    // Stored one below the song's values, in 16-bit arithmetic: a header value of 0 becomes
    // 0xFFFF, of which the clock keeps 255.
    SetTimer(static_cast<word>(xmh.default_bpm - 1), static_cast<word>(xmh.default_tempo - 1));
}

void start_playback() {
    for (int i = 0; i < 32; ++i) UltraSetPanning(i, 32);
    init_timer();
    speaker_on();
}

void shut_down() {
    reset_timer();
    stop_gus();
}

} // namespace korvan
