// `korvan SONG.XM --info`: loads the song as the player does, without playing it, and prints what
// it is and needs (see song_report.h).
#pragma once

namespace korvan::info {

// Prints the report on standard output and returns the exit status 0. A song that cannot be
// loaded ends the program through korerror, as it does for playing.
int print_song_info(const char* modulename);

} // namespace korvan::info
