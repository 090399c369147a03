// The player's life outside the key loop: start-up in its fixed order, and shutdown.
#include "player/app/kormain.h"
#include "player/app/player.h"

namespace korvan {

void Player::prepare_to_load() {
    Init_Gus(0x220); // the base port when ULTRASND names none
    speaker_off();
    Break_The_Pattern = 0;
    Init_Instruments();
    Init_Channels();
}

void Player::start_up(const char* modulename) {
    start_up_from(nullptr, 0, modulename);
}

void Player::start_up_from_bytes(const std::uint8_t* bytes, std::size_t size) {
    start_up_from(bytes, size, nullptr);
}

void Player::start_up_from(const std::uint8_t* bytes, std::size_t size, const char* modulename) {
    prepare_to_load();
    // The playing screen before loading, so that the loader's progress shows in its status row.
    show_image(KORMAIN.data());
    if (modulename)
        load_module(modulename);
    else
        load_module_bytes(bytes, size);
    row_changed = 0;
    set_song_tempo();
    if (chosen_replay == ReplayChoice::full)
        start_full_playback();
    else
        start_playback();
    cls();
    show_mainscreen();
}

void Player::set_song_tempo() {
    Set_Timer_Defaults();
    // Stored one below the song's values, in 16-bit arithmetic: a header value of 0 becomes
    // 0xFFFF, of which the clock keeps 255.
    SetTimer(static_cast<word>(xmh.default_bpm - 1), static_cast<word>(xmh.default_tempo - 1));
}

void Player::start_playback() {
    for (int i = 0; i < 32; ++i) {
        UltraSetPanning(i, 32);
        voice_pan[i] = 32;
    }
    // Where the song stands before its first row.
    publish_row_status();
    status.rows = 0;
    init_timer();
    speaker_on();
}

void Player::shut_down() {
    reset_timer();
    stop_gus();
}

} // namespace korvan
