// Maps a true-colour picture onto a palette: every pixel becomes the index of the palette entry
// that looks nearest (CIEDE2000, see seen_nearest.h), or, with dithering, the error of each
// choice is spread over the pixels not yet mapped (Floyd-Steinberg in Oklab, alternate rows right
// to left), so areas keep their average colour.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brix {

struct RemapTarget {
    const std::uint8_t* rgb; // 8-bit red, green, blue of each entry, as the screen shows them
    int count;               // entries 0 to count - 1
    int first;               // entries below it are never chosen
};

// `rgb` holds width x height pixels of three bytes; `out` gets one index per pixel.
void remap(const std::uint8_t* rgb, std::size_t width, std::size_t height,
           const RemapTarget& target, bool dither, std::uint8_t* out);

} // namespace brix
