#include "converter/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brix {

namespace {

// A whole decimal number from `low` to `high`, or -1.
long number_in(const char* text, long low, long high) {
    if (!text || *text < '0' || *text > '9') return -1;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return -1;
    return value;
}

} // namespace

std::string parse_options(int count, char* const* arguments, Options& options) {
    for (int i = 0; i < count; ++i) {
        const std::string name = arguments[i];
        const char* value = i + 1 < count ? arguments[i + 1] : nullptr;
        if (name.rfind("--", 0) != 0) return "File names come before the options, not " + name;
        if (name == "--dither") {
            options.dither = true;
        } else if (name == "--help") {
            options.help = true;
        } else if (name == "--colours" || name == "--colors") {
            long n = number_in(value, 2, 256);
            if (n < 0) return name + " needs a number of colours from 2 to 256";
            options.colours = static_cast<int>(n);
            ++i;
        } else if (name == "--reserve") {
            long n = number_in(value, 0, 255);
            if (n < 0) return "--reserve needs a number of entries from 0 to 255";
            options.reserve = static_cast<int>(n);
            ++i;
        } else if (name == "--palette" || name == "--preview") {
            if (!value || !*value || std::strncmp(value, "--", 2) == 0)
                return name + " needs a file name";
            (name == "--palette" ? options.palette_file : options.preview_file) = value;
            ++i;
        } else {
            return "Unknown option " + name + " (brix --help lists them)";
        }
    }
    if (options.colours != 0 && !options.palette_file.empty())
        return "--colours and --palette cannot be used together";
    if (options.reserve != 0 && options.palette_file.empty()) return "--reserve needs --palette";
    if (options.dither && !options.reduces_colours())
        return "--dither needs --colours or --palette";
    return {};
}

} // namespace brix
