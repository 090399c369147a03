// True-colour TGA and PCX: named true colour by their palette readers, read in 8-bit red, green,
// blue on request.
#include <gtest/gtest.h>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

TEST(TrueColourReaders, TgaInEveryOriginAndDepth) {
    const Bytes rgb = colour_picture(5, 4, 90);
    for (int bits : {24, 32}) {
        for (std::uint8_t origin : {0x00, 0x10, 0x20, 0x30}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, descriptor " + std::to_string(origin));
            Bytes file = write_tga_rgb(5, 4, rgb, bits, origin);
            EXPECT_EQ(decode(Format::tga, file).result, brix::tga::true_colour);
            expect_rgb(decode_rgb(brix::decode_tga_rgb, file), 5, 4, rgb);
        }
    }
    Bytes cut = write_tga_rgb(5, 4, rgb);
    cut.pop_back();
    EXPECT_EQ(decode_rgb(brix::decode_tga_rgb, cut).result, brix::tga::truncated);
    Bytes eight = write_tga_rgb(5, 4, rgb);
    eight[16] = 8;
    EXPECT_EQ(decode_rgb(brix::decode_tga_rgb, eight).result, brix::tga::bad_depth);
}

// A colour map beside true-colour pixels is legal and unused: the picture reads as without one.
TEST(TrueColourReaders, TgaWithAnUnusedColourMap) {
    const Bytes rgb = colour_picture(6, 3, 92);
    for (int entries : {1, 256}) {
        SCOPED_TRACE(entries);
        Bytes map(static_cast<std::size_t>(entries) * 3, 0x5A);
        Bytes file = write_tga_rgb(6, 3, rgb, 24, 0x00, map);
        EXPECT_EQ(decode(Format::tga, file).result, brix::tga::true_colour);
        expect_rgb(decode_rgb(brix::decode_tga_rgb, file), 6, 3, rgb);
    }
}

// Five bits a component, red highest, stretched to eight bits so that 31 is full (255).
TEST(TrueColourReaders, TgaOfFifteenAndSixteenBits) {
    for (int bits : {15, 16}) {
        SCOPED_TRACE(bits);
        Bytes file = write_tga_rgb(3, 1, Bytes(9, 0), 24, 0x20);
        file.resize(18);
        file[16] = static_cast<std::uint8_t>(bits);
        for (std::uint16_t word : {0x7C00, 0x83E0, 0x0421}) // red, green (alpha set), 1 of each
            file.insert(file.end(), {std::uint8_t(word), std::uint8_t(word >> 8)});
        EXPECT_EQ(decode(Format::tga, file).result, brix::tga::true_colour);
        expect_rgb(decode_rgb(brix::decode_tga_rgb, file), 3, 1, {255, 0, 0, 0, 255, 0, 8, 8, 8});
        file.pop_back();
        EXPECT_EQ(decode_rgb(brix::decode_tga_rgb, file).result, brix::tga::truncated);
    }
}

TEST(TrueColourReaders, PcxOfThreePlanes) {
    // An odd width: each plane of a scan line carries one byte more than the picture.
    const Bytes rgb = colour_picture(7, 5, 91);
    Bytes file = write_pcx_rgb(7, 5, rgb);
    EXPECT_EQ(decode(Format::pcx, file).result, brix::pcx::true_colour);
    expect_rgb(decode_rgb(brix::decode_pcx_rgb, file), 7, 5, rgb);
    file.resize(file.size() - 3);
    EXPECT_EQ(decode_rgb(brix::decode_pcx_rgb, file).result, brix::pcx::truncated);
}

} // namespace
