#include "player/app/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace korvan {

namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != end[i]) return false;
    }
    return true;
}

bool read_seconds(const std::string& text, double& seconds) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0 || value > max_seconds)
        return false;
    seconds = value;
    return true;
}

// A whole number from `least` to `most`, in decimal digits only.
bool read_whole(const std::string& text, unsigned long least, unsigned long most,
                unsigned& number) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < least || value > most) return false;
    number = static_cast<unsigned>(value);
    return true;
}

bool read_rate(const std::string& text, unsigned& rate) {
    return read_whole(text, min_rate, max_rate, rate);
}

bool read_count(const std::string& text, unsigned most, unsigned& count) {
    return read_whole(text, 1, most, count);
}

} // namespace

Options parse_options(int argc, const char* const* argv) {
    Options options;
    options.module = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (argument == "--full") {
            options.full = true;
            continue;
        }
        if (argument == "--info") {
            options.info = true;
            continue;
        }
        std::string name(argument.substr(0, argument.find('=')));
        if (name != "--render" && name != "--seconds" && name != "--rate" && name != "--trace" &&
            name != "--loops")
            continue; // further arguments are ignored
        std::string value;
        if (name.size() < argument.size()) {
            value = std::string(argument.substr(name.size() + 1));
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            options.error = name + " needs a value";
            continue;
        }
        if (name == "--render") {
            if (value == standard_output || ends_with_ignoring_case(value, ".wav") ||
                ends_with_ignoring_case(value, ".flac"))
                options.render_path = value;
            else
                options.error = "--render needs a file name ending in .wav or .flac, or -";
        } else if (name == "--loops") {
            if (!read_count(value, max_loops, options.loops))
                options.error = "--loops needs a whole number from 1 to 1000";
        } else if (name == "--seconds") {
            double seconds = 0;
            if (read_seconds(value, seconds))
                options.seconds = seconds;
            else
                options.error = "--seconds needs a number of seconds above 0, up to 86400";
        } else if (name == "--rate") {
            if (!read_rate(value, options.rate))
                options.error = "--rate needs a whole number of hertz from 8000 to 192000";
        } else {
            if (value.empty())
                options.error = "--trace needs a file name";
            else
                options.trace_path = value;
        }
    }
    return options;
}

bool asks_for_help(const char* first_argument) {
    return std::strcmp(first_argument, "-h") == 0 || std::strcmp(first_argument, "--help") == 0;
}

const char* usage_text() {
    return "USAGE: korvan [MODULENAME.XM] [options]\n"
           "\n"
           "Plays an XM module on an emulated GF1 sound card, with its status screen in this\n"
           "terminal.\n"
           "\n"
           "Options, after the module name:\n"
           "  --full                     play everything the tracker plays, the way it plays it\n"
           "                             (without it: the player's own replay rules, as ever)\n"
           "  --render OUT.wav|OUT.flac  write the song to a sound file instead of playing it;\n"
           "  --render -                 - writes WAV (16-bit stereo) to standard output\n"
           "  --loops N                  a render goes N times through the song (1)\n"
           "  --seconds N                stop after N seconds of song time; a render without it\n"
           "                             stops where the song starts over (at most an hour)\n"
           "  --rate HZ                  output frames per second, 8000 to 192000 (48000)\n"
           "  --trace FILE               write every port access of the player to FILE\n"
           "  --verbose                  say which sound device plays, and what the sound\n"
           "                             libraries said while it was opened\n"
           "  --info                     print what the song is and needs, without playing it:\n"
           "                             its length, the card memory, and what the default\n"
           "                             replay does not play as written\n"
           "\n"
           "Keys while playing: + and - master volume, v one order position on, z two back,\n"
           "i information screen, o a shell (exit returns), Esc quit.\n"
           "\n"
           "ULTRASND: its first three characters name the card's base port (220, 240, ...).\n";
}

} // namespace korvan
