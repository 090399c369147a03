// Pillow as the reference for PNG: the files of our writer (every kind the reader takes) and the
// previews brix writes must decode to the same colours in both. Skipped where Python has no
// Pillow.
#include <gtest/gtest.h>

#include <string>

#include "reader_helpers.h"
#include "support/run_program.h"

namespace {

using namespace converter_tests;
using namespace testing_support;

// Pillow's view of each file: its size and every pixel in 8-bit red, green, blue.
const char* const pillow_script = R"(
import sys
from PIL import Image
for name in sys.argv[1:]:
    image = Image.open(name)
    image.load()
    print(image.size[0], image.size[1], image.convert('RGB').tobytes().hex())
)";

bool have_pillow() {
    return run_program("/usr/bin/python3", {"-c", "import PIL"}, "/").status == 0;
}

// Our reading of the same file as Pillow prints it.
std::string ours(const Bytes& file) {
    Decoded d = decode(Format::png, file);
    Bytes rgb;
    int width = d.width, height = d.height;
    if (d.result == 1) {
        for (auto p : d.pixels)
            for (int c = 0; c < 3; ++c) rgb.push_back(d.palette[3 * p + c]);
    } else {
        DecodedRgb t = decode_rgb(brix::decode_png_rgb, file);
        rgb = t.rgb;
        width = t.width;
        height = t.height;
    }
    std::string hex_digits;
    static const char digits[] = "0123456789abcdef";
    for (auto b : rgb) {
        hex_digits += digits[b >> 4];
        hex_digits += digits[b & 15];
    }
    return std::to_string(width) + " " + std::to_string(height) + " " + hex_digits;
}

// Pillow's full 8-bit colours, cut to 6 bits where our reader kept a palette.
std::string to_six_bits_if(bool palette, const std::string& line) {
    if (!palette) return line;
    std::size_t start = line.rfind(' ') + 1;
    std::string out = line.substr(0, start);
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = start; i + 1 < line.size(); i += 2) {
        int v = std::stoi(line.substr(i, 2), nullptr, 16) >> 2;
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

TEST(PngOracle, PillowReadsOurFilesAsWeDo) {
    if (!have_pillow()) GTEST_SKIP() << "no Pillow (Debian: python3-pil)";
    TempDir dir;
    const Bytes colour = colour_picture(23, 9, 300);
    PngImage grey = png_of(noise_picture(17, 5, 301, 16), 4);
    grey.colour_type = 0;
    grey.palette.clear();
    std::vector<std::uint16_t> rgba;
    for (std::size_t i = 0; i < colour.size(); i += 3)
        rgba.insert(rgba.end(), {colour[i], colour[i + 1], colour[i + 2], 255});
    const struct {
        const char* name;
        Bytes file;
    } files[] = {
        {"p1.png", write_png(png_of(noise_picture(19, 7, 302, 2), 1))},
        {"p2i.png", write_png(png_of(noise_picture(21, 13, 303, 4), 2), {.interlaced = true})},
        {"p8.png", write_png(png_of(noise_picture(30, 20, 304, 256)), {.idat_size = 50})},
        {"g4.png", write_png(grey)},
        {"rgb.png", write_png(png_rgb(23, 9, colour))},
        {"rgba-i.png", write_png(PngImage{23, 9, 6, 8, rgba, {}, {}}, {.interlaced = true})},
    };
    std::vector<std::string> arguments{"-c", pillow_script};
    for (const auto& f : files) arguments.push_back(dir.write(f.name, f.file));
    ProgramRun run = run_program("/usr/bin/python3", arguments, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::size_t at = 0;
    for (const auto& f : files) {
        std::size_t end = run.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        std::string pillow = run.out.substr(at, end - at);
        at = end + 1;
        bool palette = decode(Format::png, f.file).result == 1;
        EXPECT_EQ(ours(f.file), to_six_bits_if(palette, pillow)) << f.name;
    }
}

TEST(PngOracle, PillowSeesThePreviewAsTheRawAndPal) {
    if (!have_pillow()) GTEST_SKIP() << "no Pillow (Debian: python3-pil)";
    TempDir dir;
    dir.write("pic.png", write_png(png_rgb(31, 17, colour_picture(31, 17, 305))));
    ProgramRun run =
        run_program(std::string(BIN_DIR) + "/brix",
                    {"pic.png", "--colours", "64", "--dither", "--preview", "p.png"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.out;
    Bytes raw = read_file(dir.path() + "/pic.RAW");
    Bytes pal = read_file(dir.path() + "/pic.PAL");
    std::string expected = "31 17 ";
    static const char digits[] = "0123456789abcdef";
    for (auto p : raw)
        for (int c = 0; c < 3; ++c) {
            int v = (pal[3 * p + c] * 255 + 31) / 63;
            expected += digits[v >> 4];
            expected += digits[v & 15];
        }
    run = run_program("/usr/bin/python3", {"-c", pillow_script, "p.png"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected + "\n");
}

} // namespace
