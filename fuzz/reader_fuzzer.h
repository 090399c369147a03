// What every reader's fuzz target checks: on arbitrary bytes the reader ends, stays inside its
// buffers and hands out a whole picture or nothing.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

template <class Decode>
int fuzz_reader(Decode decode, const std::uint8_t* data, std::size_t size) {
    brix::ByteSource in(data, size);
    std::uint8_t* pixels = nullptr;
    std::uint8_t palette[768] = {};
    std::int32_t width = 0, height = 0;
    int result = decode(in, &pixels, palette, &width, &height);
    if (result == 1 && pixels) {
        // Touch the first and the last pixel, so a short buffer shows.
        volatile std::uint8_t edge = pixels[0] ^ pixels[brix::pixel_count(width, height) - 1];
        (void)edge;
    }
    if (result != 1 && pixels) std::abort(); // a failure hands out no buffer
    std::free(pixels);
    return 0;
}

// The same for a true-colour reader.
template <class Decode>
int fuzz_rgb_reader(Decode decode, const std::uint8_t* data, std::size_t size) {
    brix::ByteSource in(data, size);
    brix::RgbPicture picture;
    int result = decode(in, picture);
    if (result == 1) {
        if (!picture.rgb) std::abort();
        volatile std::uint8_t edge =
            picture.rgb.get()[3 * brix::pixel_count(picture.width, picture.height) - 1];
        (void)edge;
    } else if (picture.rgb) {
        std::abort();
    }
    return 0;
}
