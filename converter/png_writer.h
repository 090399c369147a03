// A palette picture as PNG bytes (8 bits per pixel, a palette of 8-bit colours), through libpng.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brix {

// `pixels`: width x height indices, rows top down; `colours`: 256 entries of red, green, blue.
// Gives the file's bytes, or nothing when libpng fails.
std::vector<std::uint8_t> encode_png(const std::uint8_t* pixels, std::uint32_t width,
                                     std::uint32_t height, const std::uint8_t* colours);

} // namespace brix
