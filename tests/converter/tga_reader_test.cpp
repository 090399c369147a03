#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

// An 18-byte header; the colour map and pixels follow as the caller gives them.
struct Header {
    int id_length = 0;
    int map_type = 1;
    int image_type = 1;
    int first_entry = 0;
    int map_length = 0;
    int entry_bits = 24;
    int width = 0;
    int height = 0;
    int depth = 8;
    int descriptor = 0x20;
};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes tga(const Header& h, const Bytes& rest) {
    Bytes out(18 + rest.size(), 0);
    std::copy(rest.begin(), rest.end(), out.begin() + 18);
    auto put16 = [&](std::size_t at, int v) {
        out[at] = static_cast<std::uint8_t>(v);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    out[0] = static_cast<std::uint8_t>(h.id_length);
    out[1] = static_cast<std::uint8_t>(h.map_type);
    out[2] = static_cast<std::uint8_t>(h.image_type);
    put16(3, h.first_entry);
    put16(5, h.map_length);
    out[7] = static_cast<std::uint8_t>(h.entry_bits);
    put16(12, h.width);
    put16(14, h.height);
    out[16] = static_cast<std::uint8_t>(h.depth);
    out[17] = static_cast<std::uint8_t>(h.descriptor);
    return out;
}

TEST(TgaReader, ColourMapEntries) {
    const struct {
        const char* what;
        int entry_bits;
        Bytes entry;
        Bytes colour; // 6-bit red, green, blue
    } cases[] = {
        {"24 bits, blue green red", 24, {0x10, 0x80, 0xFF}, {63, 32, 4}},
        {"32 bits, the attribute byte ignored", 32, {0x10, 0x80, 0xFF, 0x00}, {63, 32, 4}},
        {"16 bits, all 15 set", 16, {0xFF, 0x7F}, {62, 62, 62}},
        {"16 bits, blue", 16, {0x1F, 0x00}, {0, 0, 62}},
        {"16 bits, green", 16, {0xE0, 0x03}, {0, 62, 0}},
        {"16 bits, red and bit 15", 16, {0x00, 0xFC}, {62, 0, 0}},
        {"15 bits take two bytes", 15, {0x21, 0x04}, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        Bytes rest = c.entry;
        rest.push_back(0); // one pixel
        Decoded d = decode(
            Format::tga,
            tga({.map_length = 1, .entry_bits = c.entry_bits, .width = 1, .height = 1}, rest));
        ASSERT_EQ(d.result, 1) << c.what;
        EXPECT_EQ(Bytes(d.palette.begin(), d.palette.begin() + 3), c.colour) << c.what;
        EXPECT_EQ(Bytes(d.palette.begin() + 3, d.palette.end()), Bytes(765, 0xEE)) << c.what;
    }
}

TEST(TgaReader, RowsFollowTheScreenOrigin) {
    const struct {
        int descriptor;
        Bytes pixels;
    } cases[] = {
        {0x00, {3, 4, 1, 2}},
        {0x10, {4, 3, 2, 1}},
        {0x20, {1, 2, 3, 4}},
        {0x30, {2, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        Decoded d = decode(
            Format::tga, tga({.width = 2, .height = 2, .descriptor = c.descriptor}, {1, 2, 3, 4}));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.pixels, c.pixels) << "descriptor " << c.descriptor;
    }
    // And a bigger picture through the writer, in every origin and every entry size.
    Picture picture = noise_picture(37, 23, 41, 256);
    for (std::uint8_t descriptor : {0x00, 0x10, 0x20, 0x30})
        for (int bits : {15, 16, 24, 32}) {
            Decoded d = decode(Format::tga,
                               write_tga(picture, {.descriptor = descriptor, .entry_bits = bits}));
            ASSERT_EQ(d.result, 1);
            EXPECT_EQ(d.pixels, picture.pixels) << int(descriptor) << " " << bits;
        }
}

TEST(TgaReader, ResultCodes) {
    const Bytes pixels{1, 2, 3, 4};
    const Bytes map2{0, 0, 0, 4, 8, 12}; // two 24-bit entries
    const struct {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"a 2 x 2 image", tga({.map_length = 2, .width = 2, .height = 2}, map2 + pixels),
         brix::tga::ok},
        {"run-length colour-mapped (type 9)",
         tga({.image_type = 9, .width = 2, .height = 2}, pixels), brix::tga::bad_type},
        {"run-length true colour (type 10)",
         tga({.image_type = 10, .width = 2, .height = 2}, pixels), brix::tga::bad_type},
        {"black and white (type 3)", tga({.image_type = 3, .width = 2, .height = 2}, pixels),
         brix::tga::bad_type},
        {"16-bit pixels", tga({.width = 2, .height = 2, .depth = 16}, pixels),
         brix::tga::bad_depth},
        {"a 20-bit colour map",
         tga({.map_length = 1, .entry_bits = 20, .width = 2, .height = 2}, Bytes(7, 0)),
         brix::tga::bad_entry_size},
        {"descriptor 0x08", tga({.width = 2, .height = 2, .descriptor = 0x08}, pixels),
         brix::tga::bad_descriptor},
        {"descriptor 0x28", tga({.width = 2, .height = 2, .descriptor = 0x28}, pixels),
         brix::tga::bad_descriptor},
        {"descriptor 0x40", tga({.width = 2, .height = 2, .descriptor = 0x40}, pixels),
         brix::tga::bad_descriptor},
        {"a header cut short", Bytes(17, 0), brix::tga::truncated},
        {"an ID field cut short", tga({.id_length = 30, .width = 0, .height = 0}, Bytes(29, 0)),
         brix::tga::truncated},
        {"the file ends inside the colour map",
         tga({.map_length = 2, .width = 2, .height = 2}, Bytes(map2.begin(), map2.end() - 1)),
         brix::tga::truncated},
        {"the file ends inside the pixels",
         tga({.map_length = 2, .width = 2, .height = 2}, map2 + Bytes{1, 2, 3}),
         brix::tga::truncated},
        {"no colour map, but pixels declared",
         tga({.map_type = 0, .width = 2, .height = 2}, pixels), brix::tga::no_pixels},
        {"no image data (type 0) for a 2 x 2 image",
         tga({.image_type = 0, .map_length = 2, .width = 2, .height = 2}, map2),
         brix::tga::no_pixels},
        {"a true-colour image with a colour map",
         tga({.image_type = 2, .map_length = 2, .width = 2, .height = 2}, map2 + Bytes(12, 0)),
         brix::tga::true_colour},
        {"a 24-bit true-colour image with a colour map",
         tga({.image_type = 2, .map_length = 2, .width = 2, .height = 2, .depth = 24},
             map2 + Bytes(12, 0)),
         brix::tga::true_colour},
        {"a true-colour image without one",
         tga({.map_type = 0, .image_type = 2, .width = 2, .height = 2, .depth = 24}, Bytes(12, 0)),
         brix::tga::true_colour},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::tga, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_EQ(d.has_pixels, d.result == 1) << c.what;
    }
}

TEST(TgaReader, ColourMapPlacement) {
    Bytes map;
    for (int i = 0; i < 10; ++i) map.insert(map.end(), {4, 8, static_cast<std::uint8_t>(4 * i)});
    const struct {
        const char* what;
        Bytes file;
        int first_changed; // palette entries first_changed .. last_changed hold the map
        int last_changed;
    } cases[] = {
        {"first entry 16: the colours sit at 16 to 25",
         tga({.first_entry = 16, .map_length = 10, .width = 1, .height = 1}, map + Bytes{16}), 16,
         25},
        {"first entry 250: entries past 255 are read past",
         tga({.first_entry = 250, .map_length = 10, .width = 1, .height = 1}, map + Bytes{255}),
         250, 255},
        {"first entry 300: nothing lands",
         tga({.first_entry = 300, .map_length = 10, .width = 1, .height = 1}, map + Bytes{0}), 256,
         255},
        {"a map of length 0, whatever its entry size",
         tga({.map_length = 0, .entry_bits = 7, .width = 1, .height = 1}, Bytes{9}), 256, 255},
        {"an ID field of 26 bytes comes first",
         tga({.id_length = 26, .map_length = 10, .width = 1, .height = 1},
             Bytes(26, 0x77) + map + Bytes{3}),
         0, 9},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::tga, c.file);
        ASSERT_EQ(d.result, 1) << c.what;
        for (int e = 0; e < 256; ++e) {
            Bytes entry(d.palette.begin() + 3 * e, d.palette.begin() + 3 * e + 3);
            int k = e - c.first_changed;
            Bytes expected = e >= c.first_changed && e <= c.last_changed
                                 ? Bytes{static_cast<std::uint8_t>(k), 2, 1}
                                 : Bytes{0xEE, 0xEE, 0xEE};
            ASSERT_EQ(entry, expected) << c.what << ", entry " << e;
        }
    }
}

TEST(TgaReader, EmptyImagesCarryOnlyTheirColours) {
    const Bytes map{0, 0, 0, 4, 8, 12};
    for (const Bytes& file : {tga({.image_type = 0, .map_length = 2}, map),
                              tga({.image_type = 1, .map_length = 2, .width = 5}, map),
                              tga({.map_type = 0, .image_type = 2}, {})}) {
        Decoded d = decode(Format::tga, file);
        EXPECT_EQ(d.result, 1);
        EXPECT_FALSE(d.has_pixels);
    }
}

TEST(TgaReaderDeathTest, ATrueColourFileEndsTheProgram) {
    TempDir dir;
    std::string name =
        dir.write("deep.tga", write_tga(noise_picture(2, 2, 1, 4), {.image_type = 2}));
    std::uint8_t* pixels = nullptr;
    std::uint8_t palette[768];
    std::int32_t width = 0, height = 0;
    EXPECT_EXIT(brix::read_tga(name.c_str(), &pixels, palette, &width, &height),
                ::testing::ExitedWithCode(1), "");
}

} // namespace
