// netpbm's ilbmtoppm as the reference for ILBM: palette pictures, extra half-brite, hold-and-modify
// and 24 planes of our writer must show the same colours in both. Skipped where netpbm is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "reader_helpers.h"
#include "support/run_program.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

const std::string ilbmtoppm = "/usr/bin/ilbmtoppm";

// ilbmtoppm's picture of a file: its size and its pixels in 8-bit red, green, blue.
DecodedRgb theirs(const TempDir& dir, const Bytes& file) {
    const std::string name = dir.write("oracle.iff", file);
    ProgramRun run = run_program(ilbmtoppm, {name}, dir.path());
    DecodedRgb out;
    out.result = run.status == 0 ? 1 : -1;
    // P6, the width, the height and the largest value, each followed by one white space.
    int width = 0, height = 0, largest = 0, header = 0;
    if (std::sscanf(run.out.c_str(), "P6 %d %d %d%n", &width, &height, &largest, &header) != 3 ||
        largest != 255)
        return {-1, 0, 0, {}};
    out.width = width;
    out.height = height;
    out.rgb.assign(run.out.begin() + header + 1, run.out.end());
    return out;
}

// Our picture of the same file: true colour as it is, a palette picture in its colours (6 bits,
// so the reference's colours are cut to 6 bits for the comparison).
DecodedRgb ours(const Bytes& file, bool* six_bits) {
    Decoded d = decode(Format::lbm, file);
    *six_bits = d.result == 1;
    if (!*six_bits) return decode_rgb(brix::decode_lbm_rgb, file);
    DecodedRgb out{1, d.width, d.height, {}};
    for (auto p : d.pixels)
        for (int c = 0; c < 3; ++c) out.rgb.push_back(d.palette[3 * p + c]);
    return out;
}

TEST(IlbmOracle, IlbmtoppmShowsOurFilesAsWeDo) {
    if (access(ilbmtoppm.c_str(), X_OK) != 0) GTEST_SKIP() << "no ilbmtoppm (Debian: netpbm)";
    TempDir dir;
    // Hold-and-modify pictures start each row from colour 0, where ilbmtoppm starts from black:
    // colour 0 is black here, as on most Amiga screens.
    Picture ham6 = noise_picture(37, 9, 400, 64);
    Picture ham8 = noise_picture(37, 9, 401, 256);
    for (Picture* p : {&ham6, &ham8}) std::fill(p->colours.begin(), p->colours.begin() + 3, 0);
    ham6.colours.resize(16 * 3);
    ham8.colours.resize(64 * 3);
    Picture half_brite = noise_picture(37, 9, 402, 64);
    half_brite.colours.resize(32 * 3);
    const Bytes colour = colour_picture(37, 9, 403);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"4 planes", write_lbm(noise_picture(37, 9, 404, 16), {.form_type = "ILBM", .planes = 4})},
        {"8 planes, mask", write_lbm(noise_picture(37, 9, 405, 256),
                                     {.form_type = "ILBM", .planes = 8, .mask_plane = true})},
        {"extra half-brite",
         write_lbm(half_brite, {.form_type = "ILBM", .planes = 6, .camg = 0x80})},
        {"HAM6", write_lbm(ham6, {.form_type = "ILBM", .planes = 6, .camg = 0x800})},
        {"HAM8, uncompressed",
         write_lbm(ham8, {.form_type = "ILBM", .planes = 8, .compression = 0, .camg = 0x800})},
        {"24 planes", write_ilbm_rgb(37, 9, colour, {.form_type = "ILBM", .planes = 24})},
        {"24 planes, mask",
         write_ilbm_rgb(37, 9, colour, {.form_type = "ILBM", .planes = 24, .mask_plane = true})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool six_bits = false;
        DecodedRgb mine = ours(c.file, &six_bits);
        DecodedRgb reference = theirs(dir, c.file);
        ASSERT_EQ(reference.result, 1);
        if (six_bits)
            for (auto& v : reference.rgb) v = static_cast<std::uint8_t>(v >> 2);
        expect_rgb(mine, reference.width, reference.height, reference.rgb);
    }
}

// ilbmtoppm reads no 32 planes: ours must show the colours it shows for the same picture in 24.
TEST(IlbmOracle, ThirtyTwoPlanesShowAsTheirTwentyFour) {
    if (access(ilbmtoppm.c_str(), X_OK) != 0) GTEST_SKIP() << "no ilbmtoppm (Debian: netpbm)";
    TempDir dir;
    const Bytes colour = colour_picture(23, 7, 406);
    DecodedRgb reference =
        theirs(dir, write_ilbm_rgb(23, 7, colour, {.form_type = "ILBM", .planes = 24}));
    ASSERT_EQ(reference.result, 1);
    expect_rgb(decode_rgb(brix::decode_lbm_rgb,
                          write_ilbm_rgb(23, 7, colour, {.form_type = "ILBM", .planes = 32})),
               reference.width, reference.height, reference.rgb);
}

} // namespace
