#include <gtest/gtest.h>

#include <string>

#include "converter/readers/byterun1.h"
#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

struct Unpacked {
    bool ok;
    Bytes row;
    int next; // the byte after what the row took
};

Unpacked unpack(const Bytes& coded, std::size_t row_size, std::size_t keep) {
    brix::ByteSource in(coded.data(), coded.size());
    Bytes row(keep, 0xAA);
    bool ok = brix::byterun1_unpack_row(in, row.data(), row_size, keep);
    return {ok, row, in.get()};
}

TEST(ByteRun1, ControlBytes) {
    const Bytes ramp = [] {
        Bytes r;
        for (int i = 0; i < 128; ++i) r.push_back(static_cast<std::uint8_t>(i));
        return r;
    }();
    const struct {
        const char* what;
        Bytes coded;
        std::size_t row_size;
        std::size_t keep;
        bool ok;
        Bytes row;
        int next;
    } cases[] = {
        {"0 copies one byte", {0x00, 7, 0x42}, 1, 1, true, {7}, 0x42},
        {"-1 repeats the next byte twice", {0xFF, 7, 0x42}, 2, 2, true, {7, 7}, 0x42},
        {"127 copies 128 bytes", cat({{0x7F}, ramp, {0x42}}), 128, 128, true, ramp, 0x42},
        {"-127 repeats 128 times", {0x81, 9, 0x42}, 128, 128, true, Bytes(128, 9), 0x42},
        {"-128 does nothing", {0x80, 0x80, 0x01, 4, 5, 0x42}, 2, 2, true, {4, 5}, 0x42},
        {"runs until the row is full", {0x01, 1, 2, 0xFE, 3}, 5, 5, true, {1, 2, 3, 3, 3}, -1},
        {"the pad byte is dropped", {0x02, 1, 2, 3, 0x42}, 3, 2, true, {1, 2}, 0x42},
        {"a literal run past the row is read whole",
         {0x03, 1, 2, 3, 4, 0x42},
         2,
         2,
         true,
         {1, 2},
         0x42},
        {"a repeat run past the row ends with it", {0xFC, 6, 0x42}, 2, 2, true, {6, 6}, 0x42},
        {"the input ends inside a literal run", {0x03, 1, 2}, 4, 4, false, {1, 2, 0xAA, 0xAA}, -1},
        {"the input ends before a repeated byte", {0xFC}, 4, 4, false, Bytes(4, 0xAA), -1},
        {"the input ends before the row is full", {0x00, 1}, 2, 2, false, {1, 0xAA}, -1},
    };
    for (const auto& c : cases) {
        Unpacked u = unpack(c.coded, c.row_size, c.keep);
        EXPECT_EQ(u.ok, c.ok) << c.what;
        EXPECT_EQ(u.row, c.row) << c.what;
        if (c.ok) {
            EXPECT_EQ(u.next, c.next) << c.what;
        }
    }
}

const Picture picture = noise_picture(5, 4, 21, 16);

Bytes bmhd(int width, int height, int planes, int compression) {
    Bytes data(20, 0);
    data[0] = static_cast<std::uint8_t>(width >> 8);
    data[1] = static_cast<std::uint8_t>(width);
    data[2] = static_cast<std::uint8_t>(height >> 8);
    data[3] = static_cast<std::uint8_t>(height);
    data[8] = static_cast<std::uint8_t>(planes);
    data[10] = static_cast<std::uint8_t>(compression);
    return iff_chunk("BMHD", data);
}

Bytes form(const Bytes& chunks, const char* type = "PBM ") {
    return iff_chunk("FORM", cat({Bytes(type, type + 4), chunks}));
}

TEST(LbmReader, ResultCodes) {
    const Bytes body = iff_chunk("BODY", Bytes(6 * 4, 1));
    const struct {
        const char* what;
        Bytes file;
        int result;
    } cases[] = {
        {"a plain PBM", form(cat({bmhd(5, 4, 8, 0), body})), brix::lbm::ok},
        {"not a FORM", cat({Bytes{'F', 'O', 'R', 'N'}, form(cat({bmhd(5, 4, 8, 0), body}))}),
         brix::lbm::not_form},
        {"shorter than a FORM header", Bytes{'F', 'O', 'R', 'M', 0, 0}, brix::lbm::not_form},
        {"FORM type ILBM of 9 planes", form(cat({bmhd(5, 4, 9, 0), body}), "ILBM"),
         brix::lbm::bad_planes},
        {"FORM type 8SVX", form(cat({bmhd(5, 4, 8, 0), body}), "8SVX"), brix::lbm::unknown_type},
        {"4 planes", form(cat({bmhd(5, 4, 4, 0), body})), brix::lbm::bad_planes},
        {"width 0", form(cat({bmhd(0, 4, 8, 0), body})), brix::lbm::no_memory},
        {"height 0", form(cat({bmhd(5, 0, 8, 0), body})), brix::lbm::no_memory},
        {"a BODY before any BMHD", form(cat({body, bmhd(5, 4, 8, 0)})), brix::lbm::damaged},
        {"no BODY", form(cat({bmhd(5, 4, 8, 0)})), brix::lbm::damaged},
        {"the file ends inside the BODY",
         form(cat({bmhd(5, 4, 8, 0), iff_chunk("BODY", Bytes(6 * 3 + 2, 1))})), brix::lbm::damaged},
        {"a chunk of 4 GB before the BMHD",
         form(cat({{'A', 'N', 'N', 'O', 0xFF, 0xFF, 0xFF, 0xFF, 0}, bmhd(5, 4, 8, 0), body})),
         brix::lbm::damaged},
        {"a BMHD cut short", form({'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 5}), brix::lbm::damaged},
        {"a chunk header cut short", form(cat({bmhd(5, 4, 8, 0), {'B', 'O', 'D'}})),
         brix::lbm::damaged},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::lbm, c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_EQ(d.has_pixels, d.result == 1) << c.what;
    }
}

TEST(LbmReader, TheSizeIsStoredBeforeThePlanesAreChecked) {
    Decoded d = decode(Format::lbm, form(cat({bmhd(300, 200, 4, 1)})));
    EXPECT_EQ(d.result, brix::lbm::bad_planes);
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.height, 200);
}

TEST(LbmReader, DecodesRowsAndColours) {
    const Picture big = noise_picture(320, 200, 22, 256);
    const struct {
        const char* what;
        Picture picture;
        LbmOptions options;
    } cases[] = {
        {"320 x 200, ByteRun1", big, {}},
        {"320 x 200, uncompressed", big, {.compression = 0}},
        {"odd width, ByteRun1", picture, {}},
        {"odd width, uncompressed", picture, {.compression = 0}},
        {"compression 2 is ByteRun1", picture, {.compression = 2}},
        {"compression 255 is ByteRun1", picture, {.compression = 255}},
        {"long runs", gradient_picture(300, 3, 2), {}},
        {"an odd-length chunk before the BODY is passed over with its pad byte",
         picture,
         {.chunks_before_body = iff_chunk("ANNO", {'h', 'e', 'l', 'l', 'o'})}},
        {"chunks after the BODY are never read",
         picture,
         {.chunks_after_body = cat({iff_chunk("CRNG", Bytes(8, 0xFF)), {'j', 'u', 'n'}})}},
    };
    for (const auto& c : cases) {
        Decoded d = decode(Format::lbm, write_lbm(c.picture, c.options));
        ASSERT_EQ(d.result, 1) << c.what;
        EXPECT_EQ(d.width, c.picture.width) << c.what;
        EXPECT_EQ(d.height, c.picture.height) << c.what;
        EXPECT_TRUE(d.pixels == c.picture.pixels) << c.what;
        EXPECT_EQ(d.palette, vga_palette(c.picture.colours, 0xEE)) << c.what;
    }
}

TEST(LbmReader, ColoursPastThe256thArePassedOver) {
    // A CMAP of 300 entries: the first 256 are used and the BODY after it is still found.
    Picture many = noise_picture(5, 4, 23, 256);
    Bytes colours(900);
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i * 7);
    many.colours = colours;
    Decoded d = decode(Format::lbm, write_lbm(many));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, many.pixels);
    EXPECT_EQ(d.palette, vga_palette(Bytes(colours.begin(), colours.begin() + 768)));
}

TEST(LbmReader, ARunAcrossTheEndOfARowIsCutThere) {
    // Width 3 (rows of 4 bytes): the first row's literal run carries 6 bytes; the two past
    // the row are dropped and the second row starts with the next control byte.
    Bytes body{0x05, 1, 2, 3, 0, 8, 9, 0xFD, 4};
    Decoded d = decode(Format::lbm, form(cat({bmhd(3, 2, 8, 1), iff_chunk("BODY", body)})));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.pixels, (Bytes{1, 2, 3, 4, 4, 4}));
}

TEST(LbmReader, ASecondHeaderReplacesTheFirst) {
    Bytes body = iff_chunk("BODY", {0x01, 5, 6, 0xFF, 7});
    Decoded d = decode(Format::lbm, form(cat({bmhd(4, 1, 8, 1), bmhd(2, 2, 8, 1), body})));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.pixels, (Bytes{5, 6, 7, 7}));
}

} // namespace
