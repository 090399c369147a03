// The options that follow the file names on brix's command line: colour reduction, mapping onto
// a given palette, and a preview picture.
#pragma once

#include <string>

namespace brix {

struct Options {
    int colours = 0;     // --colours N: reduce a true-colour picture to N colours; 0: not asked
    bool dither = false; // --dither: error diffusion when colours are reduced or mapped
    std::string palette_file; // --palette FILE: map onto this 768-byte VGA palette
    int reserve = 0;          // --reserve N: entries 0 to N-1 of that palette are not used
    std::string preview_file; // --preview FILE: a PNG of what the VGA shows
    bool help = false;        // --help
    bool reduces_colours() const { return colours != 0 || !palette_file.empty(); }
};

// Reads `count` arguments, each an option, some followed by their value. Gives an empty text
// when all are good, else the message that says what is wrong with the first bad one.
std::string parse_options(int count, char* const* arguments, Options& options);

} // namespace brix
