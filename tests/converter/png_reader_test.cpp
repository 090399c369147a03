// The PNG reader: palette and greyscale pictures become palette pictures with their own
// colours, everything else is named true colour and read as such on request, damage is refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

TEST(PngReader, PalettePicturesOfEveryDepth) {
    for (int depth : {1, 2, 4, 8}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (interlaced ? ", Adam7" : ""));
            // Odd sizes, so the last byte of a row is partly filled and Adam7's passes uneven.
            Picture picture = noise_picture(13, 11, 40 + depth, 1 << depth);
            Bytes file =
                write_png(png_of(picture, depth), {.interlaced = interlaced, .idat_size = 7});
            expect_picture(decode(Format::png, file), picture);
        }
    }
}

TEST(PngReader, GreyscaleBecomesAGreyPalette) {
    for (int depth : {1, 2, 4, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const int levels = 1 << depth;
        Picture picture = noise_picture(9, 5, 50 + depth, levels);
        PngImage image = png_of(picture, depth);
        image.colour_type = 0;
        image.palette.clear();
        Decoded d = decode(Format::png, write_png(image));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.pixels, picture.pixels);
        // Level i of n is grey i * 255 / (n - 1): white is the last level.
        EXPECT_EQ(d.palette[3 * (levels - 1)], 63);
        EXPECT_EQ(d.palette[3 * (levels - 1) + 2], 63);
        EXPECT_EQ(d.palette[0], 0);
        if (depth == 2) {
            EXPECT_EQ(d.palette[3], 85 >> 2);
        }
        // Entries past the levels are left alone.
        if (levels < 256) {
            EXPECT_EQ(d.palette[3 * levels], 0xEE);
        }
    }
}

TEST(PngReader, TransparencyIsDropped) {
    Picture picture = noise_picture(6, 4, 60, 16);
    PngImage palette_image = png_of(picture, 4);
    palette_image.transparency = {0, 128, 255};
    PngImage grey_alpha{3, 1, 4, 8, {10, 255, 20, 0, 30, 128}, {}, {}};
    Decoded d = decode(Format::png, write_png(palette_image));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, picture.pixels);
    d = decode(Format::png, write_png(grey_alpha));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, (Bytes{10, 20, 30}));
}

TEST(PngReader, TrueColourKindsAreNamedAndReadOnRequest) {
    const Bytes rgb = colour_picture(7, 3, 61);
    std::vector<std::uint16_t> wide(rgb.begin(), rgb.end());
    for (auto& v : wide) v = static_cast<std::uint16_t>(v * 257);
    std::vector<std::uint16_t> rgba;
    Bytes grey_rgb;
    std::vector<std::uint16_t> grey16;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 7});
        grey_rgb.insert(grey_rgb.end(), {rgb[i], rgb[i], rgb[i]});
        grey16.push_back(static_cast<std::uint16_t>(rgb[i] * 257));
    }
    const struct {
        const char* what;
        PngImage image;
        Bytes expected;
    } cases[] = {
        {"RGB", png_rgb(7, 3, rgb), rgb},
        {"RGBA", PngImage{7, 3, 6, 8, rgba, {}, {}}, rgb},
        {"RGB, 16 bits", PngImage{7, 3, 2, 16, wide, {}, {}}, rgb},
        {"grey, 16 bits", PngImage{7, 3, 0, 16, grey16, {}, {}}, grey_rgb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = write_png(c.image, {.interlaced = true});
        Decoded d = decode(Format::png, file);
        EXPECT_EQ(d.result, brix::png::true_colour);
        EXPECT_FALSE(d.has_pixels);
        DecodedRgb t = decode_rgb(brix::decode_png_rgb, file);
        ASSERT_EQ(t.result, 1);
        EXPECT_EQ(t.width, 7);
        EXPECT_EQ(t.height, 3);
        EXPECT_EQ(t.rgb, c.expected);
    }
    // A palette picture asked for in true colour gives its colours.
    Picture picture = noise_picture(4, 2, 62, 4);
    DecodedRgb t = decode_rgb(brix::decode_png_rgb, write_png(png_of(picture, 2)));
    ASSERT_EQ(t.result, 1);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        EXPECT_EQ(Bytes(t.rgb.begin() + 3 * i, t.rgb.begin() + 3 * i + 3),
                  Bytes(picture.colours.begin() + 3 * picture.pixels[i],
                        picture.colours.begin() + 3 * picture.pixels[i] + 3));
}

TEST(PngReader, DamageIsRefused) {
    Picture picture = noise_picture(20, 10, 63, 256);
    const Bytes good = write_png(png_of(picture));
    // Offsets: signature 8, IHDR 8 + 13 + 4, PLTE 8 + 768 + 4; the IDAT's data starts at 8 + 25
    // + 780 + 8.
    const std::size_t idat_data = 8 + 25 + 780 + 8;
    Bytes bad_crc = good;
    bad_crc[idat_data + 3] ^= 0x40;
    Bytes bad_depth = good;
    bad_depth[8 + 8 + 8] = 3; // bit depth 3 does not exist
    Bytes zero_width = write_png(PngImage{0, 1, 0, 8, {}, {}, {}});
    Bytes cut = good;
    cut.resize(idat_data + 20);
    Bytes no_end = good;
    no_end.resize(good.size() - 12); // without IEND
    const struct {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, brix::png::not_png},
        {"an empty file", Bytes{}, brix::png::not_png},
        {"a changed byte in the image data", bad_crc, brix::png::damaged},
        {"bit depth 3", bad_depth, brix::png::damaged},
        {"width 0", zero_width, brix::png::damaged},
        {"cut inside the image data", cut, brix::png::damaged},
        {"no IEND chunk", no_end, brix::png::damaged},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::png, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_FALSE(d.has_pixels) << c.what;
    }
}

TEST(PngReader, AHugeSizeInATinyFileIsRefused) {
    // 60000 x 60000 pixels of 8 bits cannot come out of a few hundred bytes.
    Bytes file = write_png(png_of(noise_picture(2, 2, 64, 4)));
    for (std::size_t at : {16u, 20u}) { // width and height in the IHDR
        file[at + 2] = 0xEA;
        file[at + 3] = 0x60;
    }
    // The IHDR's checksum worked out again, so that only the size is wrong.
    uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    Decoded d = decode(Format::png, file);
    EXPECT_EQ(d.result, brix::png::damaged);
    EXPECT_FALSE(d.has_pixels);
}

} // namespace
