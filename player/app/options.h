// The command line: the module name first, then options.
//
//   korvan MODULE.XM [--full] [--render OUT.wav|OUT.flac|-] [--loops N] [--seconds N] [--rate HZ]
//                    [--trace FILE] [--verbose]
//   korvan MODULE.XM --info
//
// The first argument is always the module name, passed on unchanged. Options come after it, as
// "--name value" or "--name=value", and --full and --info alone; any other argument is ignored.
#pragma once

#include <optional>
#include <string>

namespace korvan {

struct Options {
    std::string module;
    std::string render_path;       // empty: play in real time
    std::optional<double> seconds; // a limit on song time
    unsigned rate = 48000;         // output frames per second
    std::string trace_path;        // empty: no trace
    unsigned loops = 1;            // a render without --seconds: times through the song
    bool verbose = false;          // say what the sound libraries said, and which device plays
    bool full = false;             // the full replay instead of the standard one
    bool info = false;             // print what the song is and needs instead of playing it
    std::string error;             // a known option with a missing or bad value
};

inline constexpr unsigned min_rate = 8000;
inline constexpr unsigned max_rate = 192000;
inline constexpr double max_seconds = 24 * 60 * 60;
inline constexpr unsigned max_loops = 1000;
// The render path that means standard output.
inline constexpr const char* standard_output = "-";

// Reads argv[1] and what follows it; argc must be at least 2.
Options parse_options(int argc, const char* const* argv);

// "-h" or "--help" as the first argument.
bool asks_for_help(const char* first_argument);
// The usage with the options and keys, for "korvan --help".
const char* usage_text();

} // namespace korvan
