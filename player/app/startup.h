// The player's life outside the key loop: start-up in its fixed order, and shutdown.
#pragma once

namespace korvan {

// Which replay start_up starts: the player's own rules, or the full replay (korvan --full).
enum class Replay { standard, full };
void choose_replay(Replay replay);

// Everything from the card to the playing screen: the card set up with its output off, the
// placeholders and channels, the playing screen, the song loaded and uploaded, the clock set and
// installed, the output on, and the playing screen drawn afresh; with the replay chosen last (the
// standard one unless told otherwise). Ends the program through
// korerror when the song cannot be loaded.
void start_up(const char* modulename);

// Start-up's first steps: the card set up with its output off, the placeholders and channels.
void prepare_to_load();

// The two steps of start-up after loading, for those that load songs their own way:
// the song's tempo and speed on the clock (not yet installed),
void set_song_tempo();
// then every voice panned to the centre, the clock on the timer interrupt and the output on.
void start_playback();

// The clock removed (the replay stops at once), then every voice stopped and the output off. The
// screen stays as it is.
void shut_down();

} // namespace korvan
