// Writes one small XM song per replay behaviour into a folder, for comparing korvan's renders with
// a reference player's note by note (tools/compare/compare_fixtures.py) or tick by tick
// (tools/compare/compare_ticks.py). Each song plays one line on channel 1 (channel 2 carries
// song-wide effects where a song needs them) with a pure tone, so that pitch, loudness and panning
// can be read back from a render.
// Usage: make_behaviour_songs <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "song_parts.h"

namespace {

void write(const std::string& folder, const std::string& name, const xm::Song& song) {
    std::vector<std::uint8_t> bytes = xm::build(song);
    std::ofstream out(folder + "/" + name + ".xm", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_behaviour_songs <folder>\n");
        return 2;
    }
    std::size_t count = 0;
    for (const behaviour::Behaviour& b : behaviour::effect_songs()) {
        write(argv[1], b.name, b.song());
        ++count;
    }
    std::printf("%zu songs in %s\n", count, argv[1]);
    return 0;
}
