// The player whole: start-up in its fixed order and shutdown, the status display and the
// keyboard loop, over the song, both replays, the clock and the card driver. One Player is one
// playing song on one machine.
#pragma once

#include <cstdint>

#include "player/full/full_player.h"
#include "player/song/song_status.h"

namespace korvan {

// Escape, the byte that ends the key loop.
inline constexpr std::uint8_t escape_key = 27;

// Which replay start_up starts: the player's own rules, or the full replay (korvan --full).
enum class ReplayChoice { standard, full };

class Player : public full::FullReplay {
public:
    explicit Player(pc::Machine& machine) : FullReplay(machine) { draws_rows_.belong_to(cpu()); }

    // Start-up and shutdown (startup.cpp).
    void choose_replay(ReplayChoice replay) { chosen_replay = replay; }
    // Everything from the card to the playing screen: the card set up with its output off, the
    // placeholders and channels, the playing screen, the song loaded and uploaded, the clock set
    // and installed, the output on, and the playing screen drawn afresh; with the replay chosen
    // last (the standard one unless told otherwise). Leaves through korerror when the song
    // cannot be loaded.
    void start_up(const char* modulename);
    // The same with the module's bytes in place of its file.
    void start_up_from_bytes(const std::uint8_t* bytes, std::size_t size);
    // Start-up's first steps: the card set up with its output off, the placeholders and channels.
    void prepare_to_load();
    // The two steps of start-up after loading, for those that load songs their own way:
    // the song's tempo and speed on the clock (not yet installed),
    void set_song_tempo();
    // then every voice panned to the centre, the clock on the timer interrupt and the output on.
    void start_playback();
    // The clock removed (the replay stops at once), then every voice stopped and the output off.
    // The screen stays as it is.
    void shut_down();

    // The status display (screens.cpp).
    // KORMAIN whole, then the module name. The fields and bars stay blank until screen_update.
    void show_mainscreen();
    // KORINFO until a key (any key; it has no other meaning), then the playing screen again.
    void show_info();
    // Order position, row, BPM and speed, one bar per channel, and the diagnostic: where the song
    // stood at the last row read.
    void screen_update();
    // The fields and bars of the playing screen for `status`, into a screen image.
    static void draw_status(const SongStatus& status, std::uint8_t* cells);
    // True while the playing screen is up and the key loop draws every row on it; false while the
    // information screen or the diagnostic waits for a key.
    bool draws_rows() const { return draws_rows_.load(); }

    // The keyboard loop (key_loop.cpp).
    // Carries out one key byte of the table; bytes that are no command (upper-case letters, the
    // two bytes of an extended key, Escape itself) change nothing.
    void do_key(std::uint8_t chchar);
    // Polls the keyboard and redraws the status fields after every row, until Escape. The song
    // plays meanwhile in the timer interrupt.
    void key_loop();

private:
    void start_up_from(const std::uint8_t* bytes, std::size_t size, const char* modulename);
    ReplayChoice chosen_replay = ReplayChoice::standard;
    Shared<bool> draws_rows_;
};

} // namespace korvan
