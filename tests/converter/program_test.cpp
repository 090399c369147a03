// The brix program as its users meet it: run from its binary, judged by its output, its files
// and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "brix_program.h"
#include "support/image_files.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

const std::string syntax =
    "Syntax: brix input_file(.GIF|.LBM|.PCX|.TGA) [raw_file[.RAW]] [pal_file[.PAL]]\n\n"
    "GIF:  GIF87a,GIF89a\n"
    "LBM:  PBM only\n"
    "PCX:  256 colors\n"
    "TGA:  uncompressed, 256 colors\n\n";

class Brix : public BrixProgram {
protected:
    // A 5 x 3 picture of 16 colours.
    Picture picture = noise_picture(5, 3, 7, 16);
};

TEST_F(Brix, WrongArgumentCountsShowTheSyntax) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"a", "b", "c", "d"}}) {
        ProgramRun run = brix(arguments);
        EXPECT_EQ(run.out, banner + syntax);
        EXPECT_EQ(run.status, 1);
    }
}

TEST_F(Brix, ConvertsEachFormatToTheSameRawAndPal) {
    const struct {
        const char* name;
        Bytes file;
    } inputs[] = {
        {"pic.gif", write_gif(picture, {.table_bits = 4})},
        {"pic.lbm", write_lbm(picture)},
        {"pic.pcx", write_pcx(picture)},
        {"pic.tga", write_tga(picture)},
        {"pic.Png", write_png(png_of(picture, 4))},
        {"pic.iff", write_lbm(picture, {.form_type = "ILBM", .planes = 4})},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        dir.write(input.name, input.file);
        ProgramRun run = brix({input.name});
        EXPECT_EQ(run.out, banner);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(read_file(at("pic.RAW")), picture.pixels);
        // 16 colours given, the other 240 entries black.
        EXPECT_EQ(read_file(at("pic.PAL")), vga_palette(picture.colours, 0));
    }
}

TEST_F(Brix, OpensTheInputByTheNameAsTyped) {
    dir.write("lower.gif", write_gif(picture, {.table_bits = 4}));
    ProgramRun run = brix({"lower.gif", "Out.Img", "Colours"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(read_file(at("Out.Img")), picture.pixels);
    EXPECT_EQ(read_file(at("Colours.PAL")).size(), 768u);

    // The upper-cased copy only chooses the reader: this file is not called LOWER.GIF.
    run = brix({"LOWER.GIF"});
    EXPECT_EQ(run.out, banner + error_frame("Loading GIF failed"));
    EXPECT_EQ(run.status, 1);
}

TEST_F(Brix, EachFailureHasItsMessageAndStatus) {
    dir.write("good.pcx", write_pcx(picture));
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"pic.jpg"}, "Unknown format"},
        {{"pic"}, "Unknown format"},
        {{"pic.gif.bak"}, "Unknown format"},
        {{"missing.gif"}, "Loading GIF failed"},
        {{"missing.lbm"}, "Loading LBM failed"},
        {{"missing.PCX"}, "Loading PCX failed"},
        {{"missing.Tga"}, "Loading TGA failed"},
        {{"good.pcx", "no/such/dir/out"}, "Creating RAW file failed"},
        {{"good.pcx", "out", "no/such/dir/pal"}, "Creating PAL file failed"},
        {{std::string(256, 'n') + ".gif"}, "File name too long"},
        {{"good.pcx", std::string(300, 'r')}, "File name too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0].substr(0, 20) + " " + c.message);
        ProgramRun run = brix(c.arguments);
        EXPECT_EQ(run.out, banner + error_frame(c.message));
        EXPECT_EQ(run.status, 1);
    }
    // The RAW file was written before the PAL file was tried, and is gone again.
    EXPECT_FALSE(file_exists(at("out.RAW")));
}

TEST_F(Brix, AReadOnlyOutputIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    dir.write("pic.pcx", write_pcx(picture));
    dir.write("keep.raw", {1, 2, 3});
    ASSERT_EQ(chmod(at("keep.raw").c_str(), 0444), 0);
    ProgramRun run = brix({"pic.pcx", "keep.raw"});
    EXPECT_EQ(run.out, banner + error_frame("Creating RAW file failed"));
    EXPECT_EQ(read_file(at("keep.raw")), (Bytes{1, 2, 3}));
}

TEST_F(Brix, ADamagedFileIsALoadingFailure) {
    Bytes gif = write_gif(picture, {.table_bits = 4});
    gif.resize(gif.size() - 8); // cut inside the image data
    dir.write("cut.gif", gif);
    ProgramRun run = brix({"cut.gif"});
    EXPECT_EQ(run.out, banner + error_frame("Loading GIF failed"));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(file_exists(at("cut.RAW")));
}

TEST_F(Brix, APalThatCannotBeWrittenEndsWithStatus255AndNoRaw) {
    dir.write("pic.tga", write_tga(picture));
    ASSERT_EQ(symlink("/dev/full", at("full.pal").c_str()), 0);
    ProgramRun run = brix({"pic.tga", "pic.raw", "full.pal"});
    EXPECT_EQ(run.out, banner + error_frame("Writing PAL file failed"));
    EXPECT_EQ(run.status, 255);
    EXPECT_FALSE(file_exists(at("pic.raw")));
}

TEST_F(Brix, ARawThatCannotBeWrittenIsAFailure) {
    dir.write("pic.tga", write_tga(picture));
    ASSERT_EQ(symlink("/dev/full", at("full.raw").c_str()), 0);
    ProgramRun run = brix({"pic.tga", "full.raw", "pic.pal"});
    EXPECT_EQ(run.out, banner + error_frame("Writing RAW file failed"));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(file_exists(at("pic.pal")));
}

TEST_F(Brix, ATrueColourTgaEndsWithItsOwnMessage) {
    dir.write("deep.tga", write_tga(picture, {.image_type = 2}));
    ProgramRun run = brix({"deep.tga"});
    EXPECT_EQ(run.out, banner + "[UNSUPPORTED]: Hi or true color TGA image...\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(file_exists(at("deep.RAW")));
    EXPECT_FALSE(file_exists(at("deep.PAL")));
}

TEST_F(Brix, APaletteOnlyTgaGivesAnEmptyRaw) {
    Picture empty{0, 0, {}, picture.colours};
    dir.write("map.tga", write_tga(empty, {.image_type = 0}));
    ProgramRun run = brix({"map.tga"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(read_file(at("map.RAW")), Bytes{});
    EXPECT_EQ(read_file(at("map.PAL")), vga_palette(picture.colours, 0));
}

} // namespace
