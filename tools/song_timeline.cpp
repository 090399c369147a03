// Prints when each row of an XM song starts as the song is written (the timing of the song
// report), one line a row: seconds, order position, pattern, row. For finding the place of a time
// that a comparison names. Usage: song_timeline <file.xm> [from_seconds [to_seconds]]
#include <cstdio>
#include <cstdlib>

#include "libkorvan/engine.h"
#include "player/info/song_walk.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: song_timeline <file.xm> [from_seconds [to_seconds]]\n");
        return 2;
    }
    const double from = argc > 2 ? std::atof(argv[2]) : 0.0;
    const double to = argc > 3 ? std::atof(argv[3]) : 1e9;
    korvan::Engine::Settings settings;
    settings.console = stderr;
    korvan::Engine engine(settings);
    try {
        engine.player().prepare_to_load();
        engine.player().load_module(argv[1]);
    } catch (const korvan::FatalError&) {
        return 1;
    }
    double seconds = 0.0;
    korvan::info::walk_song(engine.player().song_data(), [&](const korvan::info::RowVisit& v) {
        if (seconds >= from && seconds <= to)
            std::printf("%9.3f  order %3d  pattern %3d  row %3d  speed %2d  bpm %3d\n", seconds,
                        v.order, v.pattern, v.row, v.speed, v.bpm);
        seconds += v.seconds();
    });
    return 0;
}
