// Planar IFF pictures (FORM ILBM): 1 to 8 bit planes, plain or ByteRun1, a mask plane skipped;
// the Amiga's hold-and-modify and extra-half-brite modes refused.
#include <gtest/gtest.h>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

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
        std::int64_t camg;
        int result;
    } cases[] = {
        {"no CAMG chunk", -1, brix::lbm::ok},
        {"hires, interlaced", 0x8004, brix::lbm::ok},
        {"hold and modify", 0x800, brix::lbm::screen_mode},
        {"extra half-brite", 0x80, brix::lbm::screen_mode},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::lbm,
                           write_lbm(picture, {.form_type = "ILBM", .planes = 6, .camg = c.camg}));
        EXPECT_EQ(d.result, c.result) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(d.pixels, picture.pixels) << c.what;
        }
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
