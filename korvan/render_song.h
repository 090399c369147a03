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
// With `times` above 1, the song goes that many times through: each time it ends, the play so far
// is forgotten and the position it returned to counts as the first played of the next time.
class SongEnd {
public:
    explicit SongEnd(unsigned times = 1); // the position the song stands at counts as played
    bool reached();

private:
    std::bitset<0x10000> played_;
    unsigned times_left_;
    word returned_to_ = 0;
    bool returning_ = false;
    bool reached_ = false;
};

struct SongRender {
    std::string path; // .wav or .flac, or "-": WAV to standard output
    unsigned rate = 48000;
    double seconds = 0.0;         // above 0: exactly this much song time, wherever the song ends
    unsigned loops = 1;           // without `seconds`: times through the song
    double longest = 60.0 * 60.0; // without `seconds`: the most each time through gets
    std::function<void(double seconds)> progress;
    std::function<bool()> stop; // asked after every interrupt: give up, and leave nothing
};

// Renders the started song as fast as the machine goes, with the same interrupt that plays it in
// real time. False with a message when the file cannot be written; then nothing is left under its
// name. False as well when `stop` said so.
bool render_song(const SongRender& job, double* seconds_rendered, std::string* error);

} // namespace korvan
