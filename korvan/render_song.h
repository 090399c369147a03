// Rendering a song into a sound file instead of playing it, through the library's engine.
//
//   korvan::Engine engine(settings);   // loops: 0 with a time limit, else the times through
//   engine.open_file("song.xm");
//   korvan::SongRender job{.path = "out.wav", .rate = 48000};
//   double rendered = 0;
//   std::string error;
//   if (!korvan::render_song(engine, job, &rendered, &error)) { print error; exit 1 }
#pragma once

#include <functional>
#include <string>

#include "libkorvan/engine.h"

namespace korvan {

struct SongRender {
    std::string path; // .wav or .flac, or "-": WAV to standard output
    unsigned rate = 48000;
    double seconds = 0.0;         // above 0: exactly this much song time, wherever the song ends
    unsigned loops = 1;           // without `seconds`: times through the song
    double longest = 60.0 * 60.0; // without `seconds`: the most each time through gets
    std::function<void(double seconds)> progress;
    std::function<bool()> stop; // asked now and then: give up, and leave nothing
};

// Renders the opened song as fast as the machine goes, with the same interrupt that plays it in
// real time, until it ends as the engine's loop count says or for `job.seconds`. False with a
// message when the file cannot be written; then nothing is left under its name. False as well
// when `stop` said so.
bool render_song(Engine& engine, const SongRender& job, double* seconds_rendered,
                 std::string* error);

} // namespace korvan
