// What the library's tests share: songs built for them, a handle that closes itself, whole renders
// through the C interface, and the korvan program's renders and reports to compare them with.
#pragma once

#include <korvan/korvan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/xm_builder.h"

namespace library_test {

// A handle closed when it goes away.
struct Closer {
    void operator()(korvan* k) const { korvan_close(k); }
};
using Handle = std::unique_ptr<korvan, Closer>;

inline constexpr unsigned rate = 48000;

std::string demo_path();

// Four channels over four order positions of three patterns (0 1 2 1), a looped sample and a
// 16-bit one, notes on every fourth row with vibrato, volume slides and panning between: enough
// that every position sounds different and the voices carry on across rows.
xm::Song tune();
// The tune with a jump back to position 1 at the end of position 2: it ends there, after 3 of
// its 4 positions, and each further time through plays positions 1 and 2 again.
xm::Song tune_with_jump();

// Opens, failing the test when that does not succeed.
Handle open_file(const std::string& path, unsigned flags = 0, unsigned at = rate);
Handle open_bytes(const std::vector<std::uint8_t>& bytes, unsigned flags = 0, unsigned at = rate);

// Every frame korvan_render gives, `chunk` frames a call, until it writes fewer than asked.
std::vector<std::int16_t> render_all(korvan* k, long chunk = 4096);

// What `korvan PATH --render out.wav ARGUMENTS` writes, without the WAV header; empty (with the
// test failed) when the program fails.
std::vector<std::int16_t> program_render(const std::string& path,
                                         const std::vector<std::string>& arguments = {});

// What the korvan program prints on standard output for these arguments.
std::string program_output(const std::vector<std::string>& arguments);

} // namespace library_test
