// Writes a few small songs from the XM builder into a folder, as a starting corpus for the module
// fuzzer. Usage: make_xm_seeds <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/xm_builder.h"

namespace {

void write(const std::string& folder, const char* name, const xm::Song& song) {
    std::vector<std::uint8_t> bytes = xm::build(song);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

xm::Song two_channels() {
    xm::Song song;
    song.name = "seed";
    song.channels = 2;
    song.orders = {0, 1, 0};
    song.patterns = {xm::Pattern::blank(4), xm::Pattern::blank(2)};
    song.patterns[0].rows[0] = {{xm::note("C-4"), 1, 0x40, 0x0F, 3}, {xm::note("E-4"), 2}};
    song.patterns[0].rows[2] = {{xm::key_off}, {0, 0, 0x20, 0x0A, 0x0F}};
    song.patterns[1].raw = true;
    song.patterns[1].rows[1] = {{xm::note("G-3"), 2, 0, 0x0C, 0x10}};
    xm::Instrument in;
    in.volume_envelope = {{{0, 64}, {4, 32}, {8, 0}}, 1, 0, 2, xm::env_on | xm::env_sustain};
    in.panning_envelope = {{{0, 0}, {6, 64}}, 0, 0, 1, xm::env_on | xm::env_loop};
    in.samples.push_back({.values = {0, 20, 40, 20, 0, -20, -40, -20},
                          .loop = xm::forward,
                          .loop_start = 2,
                          .loop_length = 4});
    in.samples.push_back({.values = {0, 1000, -1000, 30000},
                          .is_16bit = true,
                          .loop = xm::ping_pong,
                          .loop_start = 2,
                          .loop_length = 4});
    in.sample_map[40] = 1;
    song.instruments = {in, xm::Instrument{}};
    song.instruments[1].samples.push_back({.values = {5, 6, 7}});
    return song;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    xm::Song song = two_channels();
    write(folder, "two-channels.xm", song);

    xm::Song odd = song;
    odd.header_size = 280;
    odd.patterns[0].header_length = 11;
    odd.instruments[0].inst_hsize = 44;
    odd.instruments[1].inst_size = 263;
    write(folder, "other-sizes.xm", odd);

    xm::Song many = song;
    many.instruments[0].samples.resize(18, many.instruments[0].samples[0]);
    write(folder, "many-samples.xm", many);

    xm::Song cut = song;
    cut.truncate_at = 700;
    write(folder, "truncated.xm", cut);
    return 0;
}
