// Planar IFF pictures (FORM ILBM): 1 to 8 bit planes, plain or ByteRun1, a mask plane skipped;
// the Amiga's extra-half-brite palette; true colour in 24 or 32 planes and in hold-and-modify.
#include <gtest/gtest.h>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

constexpr std::int64_t ham = 0x800;
constexpr std::int64_t half_brite = 0x80;

TEST(IlbmReader, EveryPlaneCount) {
    for (int planes = 1; planes <= 8; ++planes) {
        for (std::uint8_t compression : {0, 1}) {
            for (bool mask : {false, true}) {
                SCOPED_TRACE(std::to_string(planes) + " planes, compression " +
                             std::to_string(compression) + (mask ? ", mask" : ""));
                // 21 pixels wide: two 16-bit words a plane row, the second partly used.
                Picture picture = noise_picture(21, 6, 70 + planes, 1 << planes);
                Bytes file = write_lbm(picture, {.form_type = "ILBM",
                                                 .planes = planes,
                                                 .compression = compression,
                                                 .mask_plane = mask});
                expect_picture(decode(Format::lbm, file), picture);
            }
        }
    }
}

TEST(IlbmReader, ScreenModes) {
    Picture picture = noise_picture(16, 4, 80, 64);
    const struct {
        const char* what;
        int planes;
        std::int64_t camg;
        int result;
    } cases[] = {
        {"no CAMG chunk", 6, -1, brix::lbm::ok},
        {"hires, interlaced", 6, 0x8004, brix::lbm::ok},
        {"extra half-brite", 6, half_brite, brix::lbm::ok},
        {"hold and modify, 6 planes", 6, ham, brix::lbm::true_colour},
        {"hold and modify, 8 planes", 8, ham, brix::lbm::true_colour},
        {"hold and modify, 5 planes", 5, ham, brix::lbm::screen_mode},
        {"hold and modify, 7 planes", 7, ham | half_brite, brix::lbm::screen_mode},
    };
    for (const auto& c : cases) {
        Decoded d =
            decode(Format::lbm,
                   write_lbm(picture, {.form_type = "ILBM", .planes = c.planes, .camg = c.camg}));
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_EQ(d.has_pixels, c.result == 1) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(d.pixels, picture.pixels) << c.what;
        }
    }
}

// Extra half-brite: colours 32 to 63 are 0 to 31 at half brightness, as the display makes them,
// whatever the CMAP holds there; other plane counts ignore the mode.
TEST(IlbmReader, ExtraHalfBriteHalvesTheFirst32Colours) {
    const Picture sixty_four = noise_picture(19, 5, 81, 64);
    const Bytes first32(sixty_four.colours.begin(), sixty_four.colours.begin() + 96);
    Bytes halves;
    for (auto c : first32) halves.push_back(static_cast<std::uint8_t>(c >> 3));
    const struct {
        const char* what;
        int planes;
        Bytes cmap;
        Bytes entries_32_to_63; // the palette's entries 32 to 63 (6-bit)
    } cases[] = {
        {"a CMAP of 32 colours", 6, first32, halves},
        {"a CMAP of 64 colours", 6, sixty_four.colours, halves},
        {"5 planes", 5, first32, Bytes(96, 0xEE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture = sixty_four;
        for (auto& p : picture.pixels) p = static_cast<std::uint8_t>(p % (1 << c.planes));
        picture.colours = c.cmap;
        Decoded d = decode(
            Format::lbm,
            write_lbm(picture, {.form_type = "ILBM", .planes = c.planes, .camg = half_brite}));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.pixels, picture.pixels);
        Bytes expected_first(96);
        for (int i = 0; i < 96; ++i) expected_first[i] = static_cast<std::uint8_t>(first32[i] >> 2);
        EXPECT_EQ(Bytes(d.palette.begin(), d.palette.begin() + 96), expected_first);
        EXPECT_EQ(Bytes(d.palette.begin() + 96, d.palette.begin() + 192), c.entries_32_to_63);
        EXPECT_EQ(Bytes(d.palette.begin() + 192, d.palette.end()), Bytes(768 - 192, 0xEE));
    }
}

// Hold and modify, worked by hand: a pixel takes a palette colour (control 0) or puts its value
// into the top bits of the blue (1), red (2) or green (3) of the colour on its left, the lower
// bits staying; each row starts from colour 0.
TEST(IlbmReader, HoldAndModify) {
    Bytes colours(64 * 3, 0);
    const struct {
        const char* what;
        int planes;
        std::vector<std::pair<int, Bytes>> palette; // entry, colour
        Bytes pixels;                               // two rows
        Bytes rgb;
    } cases[] = {
        {"HAM6",
         6,
         {{0, {0x10, 0x20, 0x30}}, {1, {0xFF, 0x80, 0x01}}},
         {0x2A, 0x01, 0x1F, 0x33, 0x00, /**/ 0x1F, 0x00, 0x00, 0x00, 0x00},
         {0xA0,      0x20, 0x30, 0xFF, 0x80, 0x01, 0xFF, 0x80,
          0xF1,      0xFF, 0x30, 0xF1, 0x10, 0x20, 0x30,
          /**/ 0x10, 0x20, 0xF0, 0x10, 0x20, 0x30, 0x10, 0x20,
          0x30,      0x10, 0x20, 0x30, 0x10, 0x20, 0x30}},
        {"HAM8",
         8,
         {{0, {0x11, 0x22, 0x33}}, {63, {0xAB, 0xCD, 0xEF}}},
         {0xBF, 0x3F, 0x41, 0xE0, 0x00, /**/ 0xC0, 0x80, 0x40, 0x00, 0x7F},
         {0xFD,      0x22, 0x33, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD,
          0x07,      0xAB, 0x81, 0x07, 0x11, 0x22, 0x33,
          /**/ 0x11, 0x02, 0x33, 0x01, 0x02, 0x33, 0x01, 0x02,
          0x03,      0x11, 0x22, 0x33, 0x11, 0x22, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture{5, 2, c.pixels, colours};
        for (const auto& [entry, colour] : c.palette)
            std::copy(colour.begin(), colour.end(), picture.colours.begin() + 3 * entry);
        for (std::uint8_t compression : {0, 1}) {
            Bytes file = write_lbm(
                picture,
                {.form_type = "ILBM", .planes = c.planes, .compression = compression, .camg = ham});
            expect_rgb(decode_rgb(brix::decode_lbm_rgb, file), 5, 2, c.rgb);
        }
    }
}

TEST(IlbmReader, TrueColourPlanes) {
    const Bytes colour = colour_picture(21, 6, 82);
    for (int planes : {24, 32}) {
        for (std::uint8_t compression : {0, 1}) {
            for (bool mask : {false, true}) {
                SCOPED_TRACE(std::to_string(planes) + " planes, compression " +
                             std::to_string(compression) + (mask ? ", mask" : ""));
                // A CAMG that says hold-and-modify means nothing to so many planes.
                Bytes file = write_ilbm_rgb(21, 6, colour,
                                            {.form_type = "ILBM",
                                             .planes = planes,
                                             .compression = compression,
                                             .mask_plane = mask,
                                             .camg = mask ? ham : -1});
                Decoded d = decode(Format::lbm, file);
                EXPECT_EQ(d.result, brix::lbm::true_colour);
                EXPECT_FALSE(d.has_pixels);
                expect_rgb(decode_rgb(brix::decode_lbm_rgb, file), 21, 6, colour);
            }
        }
    }
}

TEST(IlbmReader, TrueColourResultCodes) {
    const Bytes colour = colour_picture(10, 3, 83);
    Bytes cut = write_ilbm_rgb(10, 3, colour, {.form_type = "ILBM", .planes = 24});
    cut.resize(cut.size() - 5);
    Bytes sixteen = write_ilbm_rgb(10, 3, colour, {.form_type = "ILBM", .planes = 24});
    sixteen[20 + 8] = 16; // the BMHD's plane count
    const Picture few = noise_picture(10, 3, 84, 16);
    const struct {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"cut inside the BODY", cut, brix::lbm::damaged},
        {"16 planes", sixteen, brix::lbm::bad_planes},
        {"a palette picture", write_lbm(few, {.form_type = "ILBM", .planes = 4}),
         brix::lbm::palette_picture},
        {"a PBM", write_lbm(few), brix::lbm::palette_picture},
        {"hold and modify of 4 planes",
         write_lbm(few, {.form_type = "ILBM", .planes = 4, .camg = ham}), brix::lbm::screen_mode},
    };
    for (const auto& c : cases) {
        DecodedRgb d = decode_rgb(brix::decode_lbm_rgb, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_TRUE(d.rgb.empty()) << c.what;
    }
}

TEST(IlbmReader, DamagedFiles) {
    Picture picture = noise_picture(10, 3, 81, 16);
    Bytes good = write_lbm(picture, {.form_type = "ILBM", .planes = 4});
    Bytes nine = write_lbm(picture, {.form_type = "ILBM", .planes = 4});
    nine[20 + 8] = 9; // the BMHD's plane count
    Bytes none = nine;
    none[20 + 8] = 0;
    Bytes cut = good;
    cut.resize(good.size() - 5);
    const struct {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"9 planes", nine, brix::lbm::bad_planes},
        {"no planes", none, brix::lbm::bad_planes},
        {"cut inside the BODY", cut, brix::lbm::damaged},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::lbm, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_FALSE(d.has_pixels) << c.what;
    }
}

} // namespace
