// An image in memory: the pixels (one palette index per byte, rows top down), the 6-bit palette
// and the size. The record owns its pixel buffer.
#pragma once

#include <cstdint>

namespace brix {

struct Image {
    std::uint8_t* pixels = nullptr;
    std::uint8_t palette[768] = {};
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Reads the file into the record through its format's reader and gives the reader's result. The
// palette is not cleared first: entries the file does not supply keep their values.
int load_gif(const char* name, Image& image);
int load_lbm(const char* name, Image& image);
int load_pcx(const char* name, Image& image);

// Releases the pixels (none is allowed) and sets the size to 0; the palette stays.
void free_gif(Image& image);
void free_lbm(Image& image);
void free_pcx(Image& image);

} // namespace brix
