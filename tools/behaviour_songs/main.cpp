// Writes one small XM song per replay behaviour into a folder, for comparing korvan's renders with
// a reference player's note by note (tools/compare/compare_fixtures.py) or tick by tick
// (tools/compare/compare_ticks.py). Each song plays one line on channel 1 (channel 2 carries
// song-wide effects where a song needs them) with a pure tone, so that pitch, loudness and panning
// can be read back from a render.
// Usage: make_behaviour_songs <folder>
#include <cstdio>
#include <string>
#include <utility>

#include "song_parts.h"
#include "support/files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_behaviour_songs <folder>\n");
        return 2;
    }
    std::vector<behaviour::Behaviour> songs = behaviour::effect_songs();
    for (behaviour::Behaviour& b : behaviour::tracker_songs()) songs.push_back(std::move(b));
    for (const behaviour::Behaviour& b : songs) {
        if (!testing_support::write_file(std::string(argv[1]) + "/" + b.name + ".xm",
                                         xm::build(b.song()))) {
            std::fprintf(stderr, "make_behaviour_songs: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    std::printf("%zu songs in %s\n", songs.size(), argv[1]);
    return 0;
}
