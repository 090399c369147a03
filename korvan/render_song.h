// Rendering a song into a sound file instead of playing it.
//
// After start_up (the song loaded, the clock installed, the output on):
//
//   korvan::SongRender job{.path = "out.wav", .rate = 48000};
//   job.progress = [](double seconds) { ... };
//   double rendered = 0;
//   std::string error;
//   if (!korvan::render_song(job, &rendered, &error)) { print error; exit 1 }
#pragma once

#include <bitset>
#include <functional>
#include <string>

#include "player/types.h"

namespace korvan {

// Tells when a song has played through: the first time the order position goes back to one
// already played (the end of the order list, a jump or a break backwards), or when the full replay
// has stopped the song. Ask after every timer
// interrupt, on the thread that runs them; it takes the foreground's part of clearing row_changed.
class SongEnd {
public:
    SongEnd(); // the position the song stands at counts as played
    bool reached();

private:
    std::bitset<0x10000> played_;
    bool returning_ = false;
    bool reached_ = false;
};

struct SongRender {
    std::string path; // .wav or .flac
    unsigned rate = 48000;
    double seconds = 0.0;         // above 0: exactly this much song time, wherever the song ends
    double longest = 60.0 * 60.0; // without `seconds`: the most a song that never ends gets
    std::function<void(double seconds)> progress;
};

// Renders the started song as fast as the machine goes, with the same interrupt that plays it in
// real time. False with a message when the file cannot be written; then nothing is left under its
// name.
bool render_song(const SongRender& job, double* seconds_rendered, std::string* error);

} // namespace korvan
