// Runs a reader on bytes in memory and keeps what it delivered.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"
#include "support/image_files.h"

namespace converter_tests {

using testing_support::Bytes;

enum class Format { gif, lbm, pcx, tga, png };

inline const char* format_name(Format format) {
    switch (format) {
    case Format::gif: return "GIF";
    case Format::lbm: return "LBM";
    case Format::pcx: return "PCX";
    case Format::tga: return "TGA";
    case Format::png: return "PNG";
    }
    return "?";
}

struct Decoded {
    int result = 0;
    std::int32_t width = -1;
    std::int32_t height = -1;
    bool has_pixels = false;
    Bytes pixels; // width x height bytes when the reader delivered a buffer
    Bytes palette;
};

// The palette starts filled with `palette_fill`, so entries a reader leaves alone show.
inline Decoded decode(Format format, const Bytes& file, std::uint8_t palette_fill = 0xEE) {
    Decoded out;
    out.palette.assign(768, palette_fill);
    std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(&out); // must be replaced or kept
    std::uint8_t* const untouched = pixels;
    brix::ByteSource in(file.data(), file.size());
    switch (format) {
    case Format::gif:
        out.result = brix::decode_gif(in, &pixels, out.palette.data(), &out.width, &out.height);
        break;
    case Format::lbm:
        out.result = brix::decode_lbm(in, &pixels, out.palette.data(), &out.width, &out.height);
        break;
    case Format::pcx:
        out.result = brix::decode_pcx(in, &pixels, out.palette.data(), &out.width, &out.height);
        break;
    case Format::tga:
        out.result = brix::decode_tga(in, &pixels, out.palette.data(), &out.width, &out.height);
        break;
    case Format::png:
        out.result = brix::decode_png(in, &pixels, out.palette.data(), &out.width, &out.height);
        break;
    }
    if (pixels != untouched && pixels != nullptr) {
        out.has_pixels = true;
        if (out.result == 1)
            out.pixels.assign(pixels, pixels + static_cast<std::size_t>(out.width) *
                                                   static_cast<std::size_t>(out.height));
        std::free(pixels);
    }
    return out;
}

// A true-colour reader's result: its code and the picture's red, green, blue.
struct DecodedRgb {
    int result = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes rgb;
};

inline DecodedRgb decode_rgb(int (*decoder)(brix::ByteSource&, brix::RgbPicture&),
                             const Bytes& file) {
    brix::ByteSource in(file.data(), file.size());
    brix::RgbPicture picture;
    DecodedRgb out;
    out.result = decoder(in, picture);
    out.width = picture.width;
    out.height = picture.height;
    if (out.result == 1 && picture.rgb)
        out.rgb.assign(picture.rgb.get(),
                       picture.rgb.get() + 3 * static_cast<std::size_t>(picture.width) *
                                               static_cast<std::size_t>(picture.height));
    return out;
}

// A palette reader's result is the picture: its size, its pixels and its colours (the palette
// started as 0xEE).
inline void expect_picture(const Decoded& d, const testing_support::Picture& picture) {
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.width, picture.width);
    EXPECT_EQ(d.height, picture.height);
    EXPECT_EQ(d.pixels, picture.pixels);
    EXPECT_EQ(d.palette, testing_support::vga_palette(picture.colours, 0xEE));
}

// A true-colour reader's result is the picture of the given size and colours.
inline void expect_rgb(const DecodedRgb& d, int width, int height, const Bytes& rgb) {
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.width, width);
    EXPECT_EQ(d.height, height);
    EXPECT_EQ(d.rgb, rgb);
}

inline std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

} // namespace converter_tests
