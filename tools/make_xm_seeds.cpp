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

// Every effect, extended effect and volume-column range on four channels, with looping and
// sustained envelopes, so that the fuzzer starts from songs that drive the whole replay.
xm::Song all_effects() {
    xm::Song song = two_channels();
    song.name = "effects";
    song.channels = 4;
    song.restart = 1;
    song.orders = {0, 1, 0};
    song.patterns = {xm::Pattern::blank(32), xm::Pattern::blank(16)};
    const std::uint8_t notes[] = {xm::note("C-4"), xm::note("E-4"), xm::note("G-3"), 0};
    for (int r = 0; r < 32; ++r) {
        xm::Row& row = song.patterns[0].rows[r];
        for (int c = 0; c < 4; ++c) {
            auto effect = static_cast<std::uint8_t>((r + 8 * c) % 16);
            auto param = static_cast<std::uint8_t>(effect == 0x0E ? (r % 16) << 4 | 3 : 0x23 + r);
            auto volume = static_cast<std::uint8_t>(0x10 + ((r * 16 + c * 40) % 0xF0));
            row.push_back({notes[(r + c) % 4], static_cast<std::uint8_t>(1 + (r + c) % 2), volume,
                           effect, param});
        }
    }
    song.patterns[1].rows[3] = {{xm::key_off}, {0, 0, 0, 0x0D, 0}, {0, 0, 0, 0x0B, 2}};
    song.instruments[0].volume_envelope = {
        {{0, 64}, {4, 32}, {8, 48}, {12, 0}}, 2, 1, 3, xm::env_on | xm::env_sustain | xm::env_loop};
    song.instruments[1].panning_envelope = {{{0, 60}, {3, 4}, {9, 32}}, 1, 0, 2, 7};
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

    write(folder, "all-effects.xm", all_effects());
    return 0;
}
