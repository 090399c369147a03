#include <gtest/gtest.h>

#include <string>

#include "converter/readers/pcx_rle.h"
#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

TEST(PcxRuns, CodesAndCarriedRuns) {
    const struct {
        const char* what;
        Bytes coded;
        std::vector<std::size_t> calls; // bytes asked for, call by call
        bool ok;
        Bytes out;
    } cases[] = {
        {"a byte below 0xC0 is one pixel", {0x00, 0xBF}, {2}, true, {0x00, 0xBF}},
        {"0xC1 stores its value once", {0xC1, 7}, {1}, true, {7}},
        {"0xC0 stores nothing", {0xC0, 5, 6}, {1}, true, {6}},
        {"0xFF stores 63 pixels", {0xFF, 9}, {63}, true, Bytes(63, 9)},
        {"a pixel value of 0xC0 or more needs a run", {0xC1, 0xC5}, {1}, true, {0xC5}},
        {"a run goes on into the next call", {0xC5, 3, 4}, {2, 4}, true, {3, 3, 3, 3, 3, 4}},
        {"the input ends before the run's value", {1, 0xC5}, {3}, false, {1}},
        {"the input ends between pixels", {1, 2}, {3}, false, {1, 2}},
    };
    for (const auto& c : cases) {
        brix::ByteSource in(c.coded.data(), c.coded.size());
        brix::PcxRunDecoder runs;
        Bytes out;
        bool ok = true;
        for (std::size_t n : c.calls) {
            Bytes part(n, 0xAA);
            ok = runs.unpack(in, part.data(), n);
            for (auto b : part)
                if (b != 0xAA || ok) out.push_back(b);
            if (!ok) break;
        }
        EXPECT_EQ(ok, c.ok) << c.what;
        if (ok) {
            EXPECT_EQ(out, c.out) << c.what;
        }
    }
}

// A header for an 8-bit one-plane PCX; the caller sets the edges.
Bytes header(int xmin, int ymin, int xmax, int ymax, int bytes_per_line = 0) {
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    h[65] = 1;
    auto put16 = [&](std::size_t at, int v) {
        h[at] = static_cast<std::uint8_t>(v);
        h[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(4, xmin);
    put16(6, ymin);
    put16(8, xmax);
    put16(10, ymax);
    put16(66, bytes_per_line);
    return h;
}

Bytes palette_block(std::uint8_t marker = 12) {
    Bytes block{marker};
    for (int i = 0; i < 768; ++i) block.push_back(static_cast<std::uint8_t>(255 - i % 256));
    return block;
}

TEST(PcxReader, ResultCodes) {
    Bytes four_bit = header(0, 0, 1, 0);
    four_bit[3] = 4;
    Bytes cut_block = palette_block();
    cut_block.pop_back();
    Bytes planar = header(0, 0, 1, 0);
    planar[65] = 3;
    const struct {
        const char* what;
        Bytes file;
        int result;
        Bytes pixels;
    } cases[] = {
        {"2 x 1", cat({header(0, 0, 1, 0), {5, 6}, palette_block()}), brix::pcx::ok, {5, 6}},
        {"edges away from 0",
         cat({header(10, 20, 11, 21), {1, 2, 3, 4}, palette_block()}),
         brix::pcx::ok,
         {1, 2, 3, 4}},
        {"4 bits per pixel", cat({four_bit, {5, 6}}), brix::pcx::not_8bit, {}},
        {"3 planes: true colour", cat({planar, {5, 6}}), brix::pcx::true_colour, {}},
        {"right edge left of the left edge",
         cat({header(5, 0, 3, 0), {5, 6}}),
         brix::pcx::no_memory,
         {}},
        {"both edges reversed", cat({header(5, 5, 3, 3), Bytes(9, 1)}), brix::pcx::no_memory, {}},
        {"a header cut short", Bytes(127, 0), brix::pcx::truncated, {}},
        {"the file ends inside the pixels",
         cat({header(0, 0, 3, 0), {5, 6, 0xC1}}),
         brix::pcx::truncated,
         {}},
        {"the file ends right before the palette block",
         cat({header(0, 0, 1, 0), {5, 6}}),
         brix::pcx::truncated,
         {}},
        {"the file ends inside the palette block",
         cat({header(0, 0, 1, 0), {5, 6}, cut_block}),
         brix::pcx::truncated,
         {}},
        {"a run past the last pixel: the byte after its value is the marker",
         cat({header(0, 0, 1, 0), {0xC5, 4}, palette_block()}),
         brix::pcx::ok,
         {4, 4}},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::pcx, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_EQ(d.pixels, c.pixels) << c.what;
        EXPECT_EQ(d.has_pixels, d.result == 1) << c.what;
    }
}

TEST(PcxReader, SizeFromTheEdges) {
    Picture picture = noise_picture(320, 200, 31, 256);
    Decoded d = decode(Format::pcx, write_pcx(picture));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    EXPECT_TRUE(d.pixels == picture.pixels);
    EXPECT_EQ(d.palette, vga_palette(picture.colours));
}

TEST(PcxReader, FindsThePaletteBlock) {
    const Bytes pixels{0xC2, 7, 8, 9};
    const Bytes file = cat({header(0, 0, 3, 0), pixels});
    Bytes expected_palette = palette_block();
    expected_palette.erase(expected_palette.begin());
    expected_palette = vga_palette(expected_palette);
    const Bytes untouched(768, 0xEE);
    const struct {
        const char* what;
        Bytes file;
        Bytes palette;
    } cases[] = {
        {"right after the last pixel", cat({file, palette_block()}), expected_palette},
        {"at the end, after stray bytes", cat({file, {0, 0, 0}, palette_block()}),
         expected_palette},
        {"a marker other than 12", cat({file, palette_block(13)}), untouched},
        {"stray bytes and no block", cat({file, {1, 2, 3}}), untouched},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::pcx, c.file);
        ASSERT_EQ(d.result, 1) << c.what;
        EXPECT_EQ(d.pixels, (Bytes{7, 7, 8, 9})) << c.what;
        EXPECT_EQ(d.palette, c.palette) << c.what;
    }
    // Nothing at all after the pixels: the palette block was cut off, not left out.
    EXPECT_EQ(decode(Format::pcx, file).result, brix::pcx::truncated);
}

TEST(PcxReader, ScanLinesFollowBytesPerLine) {
    // An odd width with the even line length the standard asks for; runs cut at line ends.
    Picture odd = noise_picture(7, 5, 32, 256);
    Decoded d = decode(Format::pcx, write_pcx(odd));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, odd.pixels) << "the line's extra byte is dropped, rows are not sheared";

    // Lines longer still, and a run that goes on from one line into the next.
    d = decode(Format::pcx, write_pcx(odd, {.bytes_per_line = 12}));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, odd.pixels);
    d = decode(Format::pcx, cat({header(0, 0, 1, 1, 3), {0xC4, 5, 0xC2, 6}, palette_block()}));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, (Bytes{5, 5, 5, 6}));

    // A line length below the width (or 0) cannot be right: the data is one stream of pixels.
    for (int line : {0, 1}) {
        d = decode(Format::pcx,
                   cat({header(0, 0, 2, 1, line), {1, 2, 3, 4, 5, 6}, palette_block()}));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.pixels, (Bytes{1, 2, 3, 4, 5, 6})) << "bytes per line " << line;
    }
}

TEST(PcxReader, ClearsThePixelPointerFirst) {
    std::uint8_t dummy = 0;
    std::uint8_t* pixels = &dummy;
    std::uint8_t palette[768];
    std::int32_t width = 0, height = 0;
    EXPECT_EQ(brix::read_pcx("/nonexistent/brix.pcx", &pixels, palette, &width, &height),
              brix::pcx::cannot_open);
    EXPECT_EQ(pixels, nullptr);
}

} // namespace
