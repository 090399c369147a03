// Writes small sample images of every format brix reads, in the variants the readers know
// (interlace, local tables, odd widths, every TGA origin ...): seeds for the fuzzers and
// inputs for trying brix by hand. With --speed it writes instead the pictures the speed and
// quality measurements use: 4096 x 4096 noise of 256 colours as GIF, TGA and PNG (the
// whole-program timings), and a smooth 1024 x 1024 true-colour PNG (colour reduction).
// Usage: write_image_samples [--speed] <directory>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/image_files.h"

using namespace testing_support;

int main(int argc, char** argv) {
    const bool speed = argc == 3 && std::string(argv[1]) == "--speed";
    if (argc != 2 + speed) {
        std::fprintf(stderr, "usage: %s [--speed] <directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1 + speed];
    auto save = [&](const std::string& name, const Bytes& bytes) {
        if (!write_file(dir + "/" + name, bytes)) {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
            std::exit(1);
        }
    };
    if (speed) {
        Picture large = noise_picture(4096, 4096, 1234, 256);
        save("noise.gif", write_gif(large));
        save("noise.tga", write_tga(large, {.descriptor = 0x00}));
        save("noise.png", write_png(png_of(large), {.idat_size = 1 << 20}));
        save("colour-1024.png", write_png(png_rgb(1024, 1024, colour_picture(1024, 1024, 7))));
        return 0;
    }
    Picture noise = noise_picture(33, 21, 1, 256);
    Picture few = noise_picture(7, 9, 2, 16);
    Picture runs = gradient_picture(90, 12, 5);

    save("noise.gif", write_gif(noise));
    save("interlaced-local.gif", write_gif(few, {.table_bits = 4,
                                                 .local_colours = Bytes(12, 0x80),
                                                 .local_bits = 2,
                                                 .root_size = 4,
                                                 .interlaced = true}));
    save("table-full.gif",
         write_gif(runs, {.table_bits = 3, .root_size = 3, .lzw = {.clear_when_full = false}}));
    save("noise.lbm", write_lbm(noise));
    save("odd-plain.lbm", write_lbm(few, {.compression = 0}));
    save("runs.lbm", write_lbm(runs, {.chunks_after_body = iff_chunk("CRNG", Bytes(8, 1))}));
    save("noise.pcx", write_pcx(noise));
    save("odd-stray.pcx", write_pcx(few, {.stray_before_palette = {0, 0}}));
    save("runs-no-palette.pcx", write_pcx(runs, {.palette = false}));
    save("noise.tga", write_tga(noise));
    const Bytes colour = colour_picture(29, 17, 3);
    save("colour-24.tga", write_tga_rgb(29, 17, colour));
    save("colour-32.tga", write_tga_rgb(29, 17, colour, 32, 0x00));
    save("colour.pcx", write_pcx_rgb(29, 17, colour));
    for (int planes : {1, 4, 5, 8})
        save("planes-" + std::to_string(planes) + ".ilbm",
             write_lbm(noise_picture(37, 9, 4, 1 << planes),
                       {.form_type = "ILBM", .planes = planes, .compression = planes != 4}));
    save("mask.ilbm",
         write_lbm(few, {.form_type = "ILBM", .planes = 4, .mask_plane = true, .camg = 0x8000}));
    Picture half_brite = noise_picture(37, 9, 6, 64);
    half_brite.colours.resize(32 * 3);
    save("half-brite.ilbm",
         write_lbm(half_brite, {.form_type = "ILBM", .planes = 6, .camg = 0x80}));
    Picture ham6 = noise_picture(37, 9, 7, 64);
    ham6.colours.resize(16 * 3);
    save("ham6.ilbm", write_lbm(ham6, {.form_type = "ILBM", .planes = 6, .camg = 0x800}));
    save("ham8.ilbm",
         write_lbm(noise_picture(37, 9, 8, 256),
                   {.form_type = "ILBM", .planes = 8, .compression = 0, .camg = 0x800}));
    save("colour-24.ilbm",
         write_ilbm_rgb(29, 17, colour_picture(29, 17, 3), {.form_type = "ILBM", .planes = 24}));
    save("colour-32.ilbm",
         write_ilbm_rgb(29, 17, colour_picture(29, 17, 3),
                        {.form_type = "ILBM", .planes = 32, .compression = 0, .mask_plane = true}));
    save("colour-map.tga",
         write_tga_rgb(29, 17, colour_picture(29, 17, 3), 24, 0x00, Bytes(48, 7)));
    save("noise.png", write_png(png_of(noise)));
    save("few-4bit-interlaced.png", write_png(png_of(few, 4), {.interlaced = true}));
    save("runs-2bit.png", write_png(png_of(runs, 4), {.idat_size = 20}));
    PngImage grey = png_of(noise_picture(11, 7, 5, 4), 2);
    grey.colour_type = 0;
    grey.palette.clear();
    save("grey-2bit.png", write_png(grey));
    save("colour.png", write_png(png_rgb(29, 17, colour)));
    save("colour-interlaced.png", write_png(png_rgb(29, 17, colour), {.interlaced = true}));
    // A true-colour scene and a game's palette, to try the colour options on.
    save("scene.png", write_png(png_rgb(320, 200, scene_picture(320, 200))));
    save("cube.pal", cube_palette());
    for (int descriptor : {0x00, 0x10, 0x30})
        save("few-" + std::to_string(descriptor) + ".tga",
             write_tga(few, {.descriptor = static_cast<std::uint8_t>(descriptor),
                             .entry_bits = descriptor == 0x10 ? 16 : 32,
                             .first_entry = descriptor == 0x30 ? 5 : 0}));
    return 0;
}
