// brix's options as its users meet them: true colour reduced on request, pictures mapped onto a
// game's palette, the preview, and a clear message for every bad option.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "brix_program.h"
#include "reader_helpers.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

const std::string hint = "brix: this is a true-colour picture; add --colours 256 (or --palette "
                         "GAME.PAL) to convert it\n";

class BrixOptions : public BrixProgram {
protected:
    // The files of the folder that a run may have left (no temporary names).
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const char* n : {"out.RAW", "out.PAL", "out.png", "pic.RAW", "pic.PAL"})
            if (file_exists(at(n))) names.push_back(n);
        return names;
    }
    const Bytes colour = colour_picture(40, 30, 200);
};

TEST_F(BrixOptions, TrueColourIsRefusedWithAHintUnlessAsked) {
    const struct {
        const char* name;
        Bytes file;
        std::string out;
    } inputs[] = {
        {"pic.tga", write_tga_rgb(40, 30, colour),
         banner + "[UNSUPPORTED]: Hi or true color TGA image...\n"},
        {"pic.tga", write_tga_rgb(40, 30, colour, 24, 0x20, Bytes(48, 9)),
         banner + "[UNSUPPORTED]: Hi or true color TGA image...\n"},
        {"pic.pcx", write_pcx_rgb(40, 30, colour), banner + error_frame("Loading PCX failed")},
        {"pic.png", write_png(png_rgb(40, 30, colour)), banner + error_frame("Loading PNG failed")},
        {"pic.iff", write_ilbm_rgb(40, 30, colour, {.form_type = "ILBM", .planes = 24}),
         banner + error_frame("Loading LBM failed")},
        {"pic.lbm", write_ilbm_rgb(40, 30, colour, {.form_type = "ILBM", .planes = 32}),
         banner + error_frame("Loading LBM failed")},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        dir.write(input.name, input.file);
        ProgramRun run = brix({input.name});
        EXPECT_EQ(run.out, input.out);
        EXPECT_EQ(run.err, hint);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(outputs().empty());

        for (const auto& options : std::vector<std::vector<std::string>>{
                 {"--colours", "256"}, {"--colours", "16", "--dither"}}) {
            std::vector<std::string> arguments{input.name, "out"};
            arguments.insert(arguments.end(), options.begin(), options.end());
            run = brix(arguments);
            EXPECT_EQ(run.out, banner);
            EXPECT_EQ(run.err, "");
            ASSERT_EQ(run.status, 0);
            Bytes raw = read_file(at("out.RAW"));
            Bytes pal = read_file(at("out.PAL"));
            ASSERT_EQ(raw.size(), 40u * 30u);
            ASSERT_EQ(pal.size(), 768u);
            const int colours = std::stoi(options[1]);
            EXPECT_LT(*std::max_element(raw.begin(), raw.end()), colours);
            EXPECT_LE(*std::max_element(pal.begin(), pal.end()), 63);
            // Each pixel looks like the picture: within a few steps of colour (more for 16
            // colours, whose dithering trades each pixel's error for the average's).
            double error = 0;
            for (std::size_t i = 0; i < raw.size(); ++i)
                for (int c = 0; c < 3; ++c)
                    error += std::abs(pal[3 * raw[i] + c] * 4 - colour[3 * i + c]);
            EXPECT_LT(error / (raw.size() * 3), colours == 256 ? 6 : 32);
            std::remove(at("out.RAW").c_str());
            std::remove(at("out.PAL").c_str());
        }
    }
}

TEST_F(BrixOptions, APaletteIsSharedAndItsReservedEntriesLeftAlone) {
    const Bytes pal = cube_palette();
    dir.write("game.pal", pal);
    dir.write("pic.png", write_png(png_rgb(40, 30, colour)));
    Picture few = noise_picture(12, 9, 201, 16);
    dir.write("few.gif", write_gif(few, {.table_bits = 4}));
    for (const std::string input : {"pic.png", "few.gif"}) {
        for (bool dither : {false, true}) {
            SCOPED_TRACE(input + (dither ? " dithered" : ""));
            std::vector<std::string> arguments{input,      "out",       "--palette",
                                               "game.pal", "--reserve", "16"};
            if (dither) arguments.push_back("--dither");
            ProgramRun run = brix(arguments);
            ASSERT_EQ(run.status, 0) << run.out;
            EXPECT_EQ(read_file(at("out.PAL")), pal);
            Bytes raw = read_file(at("out.RAW"));
            EXPECT_GE(*std::min_element(raw.begin(), raw.end()), 16);
        }
    }
    // A palette picture whose colours the palette holds keeps them exactly.
    Picture cube{3, 1, {0, 1, 2}, {0, 0, 0, 255, 255, 255, 0, 255, 0}};
    dir.write("cube.gif", write_gif(cube, {.table_bits = 2, .root_size = 2}));
    ProgramRun run = brix({"cube.gif", "out", "--palette", "game.pal", "--reserve", "16"});
    ASSERT_EQ(run.status, 0) << run.out;
    // Past the text colours: black is entry 16 (the first of the cube), white its last, green
    // 16 + 5 x 6.
    EXPECT_EQ(read_file(at("out.RAW")), (Bytes{16, 16 + 215, 16 + 30}));
}

TEST_F(BrixOptions, ThePreviewShowsTheRawAndPal) {
    dir.write("pic.tga", write_tga_rgb(40, 30, colour));
    Picture few = noise_picture(12, 9, 202, 16);
    dir.write("few.pcx", write_pcx(few));
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"pic.tga", "out", "--colours", "32", "--preview", "out.png"},
             {"few.pcx", "out", "--preview", "out.png"}}) {
        SCOPED_TRACE(arguments[0]);
        ProgramRun run = brix(arguments);
        ASSERT_EQ(run.status, 0) << run.out;
        Bytes raw = read_file(at("out.RAW"));
        Bytes pal = read_file(at("out.PAL"));
        DecodedRgb shown = decode_rgb(brix::decode_png_rgb, read_file(at("out.png")));
        ASSERT_EQ(shown.result, 1);
        ASSERT_EQ(shown.rgb.size(), raw.size() * 3);
        for (std::size_t i = 0; i < raw.size(); ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(shown.rgb[3 * i + c], (pal[3 * raw[i] + c] * 255 + 31) / 63) << i;
    }
}

TEST_F(BrixOptions, BadOptionsAndPalettesHaveClearMessages) {
    dir.write("pic.gif", write_gif(noise_picture(4, 4, 203, 4), {.table_bits = 2}));
    dir.write("short.pal", Bytes(767, 1));
    dir.write("long.pal", Bytes(769, 1));
    Bytes eight_bit(768, 10);
    eight_bit[700] = 64;
    dir.write("8bit.pal", eight_bit);
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"pic.gif", "--colors", "1"}, "--colors needs a number of colours from 2 to 256"},
        {{"pic.gif", "--colours", "257"}, "--colours needs a number of colours from 2 to 256"},
        {{"pic.gif", "--colours", "12x"}, "--colours needs a number of colours from 2 to 256"},
        {{"pic.gif", "--colours"}, "--colours needs a number of colours from 2 to 256"},
        {{"pic.gif", "--palette"}, "--palette needs a file name"},
        {{"pic.gif", "--preview", "--dither"}, "--preview needs a file name"},
        {{"pic.gif", "--palette", "short.pal", "--reserve", "256"},
         "--reserve needs a number of entries from 0 to 255"},
        {{"pic.gif", "--reserve", "16"}, "--reserve needs --palette"},
        {{"pic.gif", "--dither"}, "--dither needs --colours or --palette"},
        {{"pic.gif", "--colours", "8", "--palette", "short.pal"},
         "--colours and --palette cannot be used together"},
        {{"pic.gif", "--sharpen"}, "Unknown option --sharpen (brix --help lists them)"},
        {{"pic.gif", "--dither", "out"}, "File names come before the options, not out"},
        {{"pic.gif", "--palette", "missing.pal"}, "Reading palette file missing.pal failed"},
        {{"pic.gif", "--palette", "short.pal"},
         "Palette file short.pal is not 768 bytes of values 0 to 63"},
        {{"pic.gif", "--palette", "long.pal"},
         "Palette file long.pal is not 768 bytes of values 0 to 63"},
        {{"pic.gif", "--palette", "8bit.pal"},
         "Palette file 8bit.pal is not 768 bytes of values 0 to 63"},
        {{"pic.gif", "out", "--preview", "no/such/dir/p.png"}, "Creating preview file failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ProgramRun run = brix(c.arguments);
        EXPECT_EQ(run.out, banner + error_frame(c.message));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(outputs().empty());
    }
}

TEST_F(BrixOptions, HelpListsEveryOption) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"pic.gif", "--help"}}) {
        ProgramRun run = brix(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(banner, 0), 0u);
        for (const char* word : {"GIF", "LBM", "ILBM", "PCX", "TGA", "PNG", "--colours N",
                                 "--palette FILE", "--reserve N", "--dither", "--preview FILE"})
            EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

TEST_F(BrixOptions, NoTemporaryFileStaysBehind) {
    dir.write("pic.png", write_png(png_rgb(40, 30, colour)));
    ASSERT_EQ(symlink("/dev/full", at("full.png").c_str()), 0);
    ProgramRun run = brix({"pic.png", "out", "--colours", "8", "--preview", "full.png"});
    EXPECT_EQ(run.out, banner + error_frame("Writing preview file failed"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(outputs().empty());
    run = brix({"pic.png", "out", "--colours", "8"});
    EXPECT_EQ(run.status, 0);
    // Only the input, the link and the two outputs.
    int files = 0;
    for (const char* n : {"pic.png", "full.png", "out.RAW", "out.PAL"}) files += file_exists(at(n));
    EXPECT_EQ(files, 4);
    EXPECT_EQ(run_program("/bin/sh", {"-c", "ls -A | wc -l"}, dir.path()).out, "4\n");
}

} // namespace
