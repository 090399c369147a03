#include "library_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/files.h"
#include "support/run_program.h"

namespace library_test {

std::string demo_path() {
    return std::string(SOURCE_DIR) + "/assets/demo.xm";
}

namespace {

xm::Pattern tune_pattern(int which, std::uint16_t channels) {
    xm::Pattern p = xm::Pattern::blank(32);
    for (std::size_t r = 0; r < p.rows.size(); ++r) {
        for (std::size_t c = 0; c < channels; ++c) {
            xm::Entry e;
            if (r % 4 == c % 4) {
                e.note = static_cast<std::uint8_t>(37 + (which * 5 + c * 7 + r) % 36);
                e.instrument = static_cast<std::uint8_t>(1 + (c + which) % 2);
                e.volume = static_cast<std::uint8_t>(0x20 + 8 * c);
            } else if (r % 4 == (c + 1) % 4) {
                e.effect = 0x04; // vibrato
                e.param = static_cast<std::uint8_t>(0x34 + which);
            } else if (r % 4 == (c + 2) % 4) {
                e.effect = 0x0A; // volume slide down
                e.param = 0x02;
            } else {
                e.effect = 0x08; // panning
                e.param = static_cast<std::uint8_t>(0x20 + 0x40 * c);
            }
            p.rows[r].push_back(e);
        }
    }
    return p;
}

} // namespace

xm::Song tune() {
    xm::Song song;
    song.name = "library tune";
    song.channels = 4;
    song.orders = {0, 1, 2, 1};
    for (int which = 0; which < 3; ++which) song.patterns.push_back(tune_pattern(which, 4));
    xm::Sample looped;
    for (int i = 0; i < 256; ++i)
        looped.values.push_back(static_cast<int>(100 * std::sin(2 * M_PI * i / 64)));
    looped.loop = xm::forward;
    looped.loop_length = 256;
    xm::Sample wide;
    wide.is_16bit = true;
    for (int i = 0; i < 1000; ++i) wide.values.push_back((i % 100) * 600 - 30000);
    wide.loop = xm::ping_pong;
    wide.loop_start = 400;
    wide.loop_length = 1200;
    song.instruments = {xm::instrument_with({looped}, "sine"), xm::instrument_with({wide}, "saw")};
    return song;
}

xm::Song tune_with_jump() {
    xm::Song song = tune();
    song.name = "library jump";
    song.patterns.push_back(song.patterns[2]);
    song.patterns[3].rows[31][0] = {.effect = 0x0B, .param = 1}; // to position 1
    song.orders = {0, 1, 3, 2};
    return song;
}

Handle open_file(const std::string& path, unsigned flags, unsigned at) {
    korvan* k = nullptr;
    const int code = korvan_open_file(path.c_str(), at, flags, &k);
    EXPECT_EQ(code, KORVAN_OK) << path << ": " << korvan_strerror(code);
    return Handle(k);
}

Handle open_bytes(const std::vector<std::uint8_t>& bytes, unsigned flags, unsigned at) {
    korvan* k = nullptr;
    const int code = korvan_open_memory(bytes.data(), bytes.size(), at, flags, &k);
    EXPECT_EQ(code, KORVAN_OK) << korvan_strerror(code);
    return Handle(k);
}

std::vector<std::int16_t> render_all(korvan* k, long chunk) {
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> block(2 * static_cast<std::size_t>(chunk));
    for (;;) {
        const long n = korvan_render(k, block.data(), chunk);
        if (n < 0) ADD_FAILURE() << "korvan_render: " << korvan_strerror(static_cast<int>(n));
        if (n <= 0) break;
        all.insert(all.end(), block.begin(), block.begin() + 2 * n);
        if (n < chunk) break;
    }
    return all;
}

std::vector<std::int16_t> program_render(const std::string& path,
                                         const std::vector<std::string>& arguments) {
    testing_support::TempDir scratch;
    const std::string out = scratch.path() + "/out.wav";
    std::vector<std::string> all = {path, "--render", out};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const testing_support::ProgramRun run =
        testing_support::run_program(std::string(BIN_DIR) + "/korvan", all, scratch.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::uint8_t> wav = testing_support::read_file(out);
    std::vector<std::int16_t> samples;
    if (run.status != 0 || wav.size() < 44) return samples;
    samples.resize((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, 2 * samples.size());
    return samples;
}

std::string program_output(const std::vector<std::string>& arguments) {
    const testing_support::ProgramRun run =
        testing_support::run_program(std::string(BIN_DIR) + "/korvan", arguments, SOURCE_DIR);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

} // namespace library_test
