// Every reader on damaged input: every cut of a few good files and random changes to them. A
// reader must end, stay inside its buffers (the sanitizer build checks that), and never report
// made-up pixels as a good image.
#include <gtest/gtest.h>

#include <random>

#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

struct Sample {
    const char* what;
    Format format;
    Bytes file;
};

std::vector<Sample> samples() {
    Picture noise = noise_picture(23, 13, 61, 256);
    Picture few = noise_picture(9, 17, 62, 16);
    Picture runs = gradient_picture(70, 9, 3);
    Bytes local(48, 0x40);
    return {
        {"GIF", Format::gif, write_gif(noise)},
        {"GIF, interlaced, local table, small blocks", Format::gif,
         write_gif(few, {.table_bits = 4,
                         .local_colours = local,
                         .root_size = 4,
                         .interlaced = true,
                         .block_size = 16})},
        {"GIF, table full", Format::gif,
         write_gif(runs, {.table_bits = 2, .root_size = 2, .lzw = {.clear_when_full = false}})},
        {"LBM", Format::lbm, write_lbm(noise)},
        {"LBM, odd width, long runs, extra chunks", Format::lbm,
         write_lbm(runs, {.chunks_before_body = iff_chunk("ANNO", {'x'})})},
        {"LBM, uncompressed", Format::lbm, write_lbm(few, {.compression = 0})},
        {"PCX", Format::pcx, write_pcx(noise)},
        {"PCX, long runs, stray bytes", Format::pcx,
         write_pcx(runs, {.bytes_per_line = 72, .stray_before_palette = {1, 2}})},
        {"TGA", Format::tga, write_tga(noise, {.descriptor = 0x00})},
        {"TGA, 16-bit map, right to left, ID", Format::tga,
         write_tga(few, {.descriptor = 0x10, .entry_bits = 16, .first_entry = 3, .id = {1, 2, 3}})},
        {"PNG", Format::png, write_png(png_of(noise), {.idat_size = 100})},
        {"PNG, 4 bits, interlaced", Format::png, write_png(png_of(few, 4), {.interlaced = true})},
        {"ILBM, mask plane", Format::lbm,
         write_lbm(few, {.form_type = "ILBM", .planes = 4, .mask_plane = true})},
        {"ILBM, 5 planes, uncompressed", Format::lbm,
         write_lbm(noise_picture(19, 7, 63, 32),
                   {.form_type = "ILBM", .planes = 5, .compression = 0})},
    };
}

void expect_sane(const Decoded& d, const std::string& what) {
    if (d.result == 1) {
        if (d.width > 0 && d.height > 0) {
            EXPECT_TRUE(d.has_pixels) << what << ": success without pixels";
        }
    } else {
        EXPECT_LT(d.result, 0) << what;
        EXPECT_FALSE(d.has_pixels) << what << ": a failure handed out a buffer";
    }
}

TEST(Robustness, EveryCutOfAGoodFile) {
    for (const auto& sample : samples()) {
        Decoded whole = decode(sample.format, sample.file);
        ASSERT_EQ(whole.result, 1) << sample.what;
        for (std::size_t size = 0; size < sample.file.size(); ++size) {
            Bytes cut(sample.file.begin(), sample.file.begin() + static_cast<long>(size));
            Decoded d = decode(sample.format, cut);
            std::string what = std::string(sample.what) + " cut to " + std::to_string(size);
            expect_sane(d, what);
            // A file that lost its end may still be whole (a missing trailer or palette block),
            // but it never passes made-up pixels off as the picture.
            if (d.result == 1) {
                EXPECT_EQ(d.width, whole.width) << what;
                ASSERT_TRUE(d.pixels == whole.pixels) << what;
            }
        }
    }
}

TEST(Robustness, RandomChanges) {
    std::mt19937 random(20240601);
    for (const auto& sample : samples()) {
        for (int round = 0; round < 1500; ++round) {
            Bytes file = sample.file;
            int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i) {
                std::size_t at = random() % file.size();
                switch (random() % 3) {
                case 0: file[at] = static_cast<std::uint8_t>(random()); break;
                case 1: file[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
                default: file.resize(at + 1); break;
                }
            }
            expect_sane(decode(sample.format, file),
                        std::string(sample.what) + " round " + std::to_string(round));
        }
    }
}

TEST(Robustness, TrueColourReadersOnEveryCut) {
    const Bytes colour = colour_picture(11, 6, 64);
    Picture ham = noise_picture(11, 6, 65, 256);
    const struct {
        const char* what;
        int (*decoder)(brix::ByteSource&, brix::RgbPicture&);
        Bytes file;
        bool of_colour = true; // the picture is `colour`
    } cases[] = {
        {"TGA", brix::decode_tga_rgb, write_tga_rgb(11, 6, colour, 32, 0x10)},
        {"TGA, colour map", brix::decode_tga_rgb,
         write_tga_rgb(11, 6, colour, 24, 0x00, Bytes(30, 1))},
        {"PCX", brix::decode_pcx_rgb, write_pcx_rgb(11, 6, colour)},
        {"PNG", brix::decode_png_rgb, write_png(png_rgb(11, 6, colour), {.interlaced = true})},
        {"ILBM, 24 planes", brix::decode_lbm_rgb,
         write_ilbm_rgb(11, 6, colour, {.form_type = "ILBM", .planes = 24})},
        {"ILBM, 32 planes, mask, uncompressed", brix::decode_lbm_rgb,
         write_ilbm_rgb(11, 6, colour,
                        {.form_type = "ILBM", .planes = 32, .compression = 0, .mask_plane = true})},
        {"ILBM, hold and modify", brix::decode_lbm_rgb,
         write_lbm(ham, {.form_type = "ILBM", .planes = 8, .camg = 0x800}), false},
    };
    for (const auto& c : cases) {
        const DecodedRgb whole = decode_rgb(c.decoder, c.file);
        ASSERT_EQ(whole.result, 1) << c.what;
        if (c.of_colour) {
            ASSERT_EQ(whole.rgb, colour) << c.what;
        }
        for (std::size_t size = 0; size < c.file.size(); ++size) {
            DecodedRgb d = decode_rgb(
                c.decoder, Bytes(c.file.begin(), c.file.begin() + static_cast<long>(size)));
            if (d.result == 1) {
                ASSERT_EQ(d.rgb, whole.rgb) << c.what << " cut to " << size;
            } else {
                EXPECT_LT(d.result, 0);
            }
        }
    }
}

TEST(Robustness, HugeSizesInTinyFiles) {
    // Headers that ask for 65535 x 65535 pixels (PCX edges for 65536 x 65536) in files that
    // cannot hold them fail without touching gigabytes. (A GIF may: its data stream may stop
    // early and leave the rest of the picture 0.)
    Bytes pcx = write_pcx(noise_picture(1, 1, 1, 2));
    pcx[4] = pcx[5] = pcx[6] = pcx[7] = 0;
    pcx[8] = pcx[9] = pcx[10] = pcx[11] = 0xFF;
    Bytes lbm = write_lbm(noise_picture(1, 1, 1, 2));
    lbm[20] = lbm[21] = lbm[22] = lbm[23] = 0xFF; // the BMHD's width and height
    Bytes tga = write_tga(noise_picture(1, 1, 1, 2));
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
    const struct {
        Format format;
        Bytes file;
        int result;
    } cases[] = {
        {Format::pcx, pcx, brix::pcx::truncated},
        {Format::lbm, lbm, brix::lbm::damaged},
        {Format::tga, tga, brix::tga::truncated},
    };
    for (const auto& c : cases) {
        Decoded d = decode(c.format, c.file);
        EXPECT_EQ(d.result, c.result) << format_name(c.format);
        EXPECT_FALSE(d.has_pixels);
    }
}

} // namespace
