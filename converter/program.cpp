#include "converter/program.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/names.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"

namespace brix {

namespace {

// Whether the last character this program put on standard output ended a line.
bool at_line_start = true;

void print(const char* text) {
    std::size_t length = std::strlen(text);
    if (length == 0) return;
    std::fwrite(text, 1, length, stdout);
    at_line_start = text[length - 1] == '\n';
}

char input_name[name_size];
char raw_name[name_size];
char pal_name[name_size];

using Reader = int (*)(const char*, std::uint8_t**, std::uint8_t*, std::int32_t*, std::int32_t*);

struct Format {
    Reader read;
    const char* failure;
};
constexpr Format formats[] = {
    {read_gif, "Loading GIF failed"},
    {read_lbm, "Loading LBM failed"},
    {read_pcx, "Loading PCX failed"},
    {read_tga, "Loading TGA failed"},
};

} // namespace

void show_syntax() {
    print("Syntax: brix input_file(.GIF|.LBM|.PCX|.TGA) [raw_file[.RAW]] [pal_file[.PAL]]\n\n");
    print("GIF:  GIF87a,GIF89a\n");
    print("LBM:  PBM only\n");
    print("PCX:  256 colors\n");
    print("TGA:  uncompressed, 256 colors\n\n");
    std::exit(1);
}

void fatal_error(const char* message) {
    // On a terminal the frame starts a line of its own.
    if (!at_line_start && isatty(STDOUT_FILENO)) print("\n");
    std::printf("[ERROR]: %s...\n\n", message);
    std::exit(1);
}

int convert_image(int format, const char* input, const char* raw, const char* pal) {
    if (format < 0 || format > 3) fatal_error("Bad file format");
    std::uint8_t palette[768] = {};
    // Kept where the leak checker can see it: the program may end while it is in use.
    static std::uint8_t* pixels;
    pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (formats[format].read(input, &pixels, palette, &width, &height) != 1)
        fatal_error(formats[format].failure);

    std::FILE* raw_file = std::fopen(raw, "wb");
    if (!raw_file) fatal_error("Creating RAW file failed");
    std::uint64_t count = pixel_count(width, height);
    // A RAW file that could not be written whole (a full disk) must not pass for a conversion.
    bool written =
        count == 0 || std::fwrite(pixels, 1, static_cast<std::size_t>(count), raw_file) == count;
    if (std::fclose(raw_file) != 0 || !written) fatal_error("Writing RAW file failed");
    std::free(pixels);
    pixels = nullptr;

    std::FILE* pal_file = std::fopen(pal, "wb");
    if (!pal_file) fatal_error("Creating PAL file failed");
    std::fwrite(palette, 1, sizeof palette, pal_file);
    return std::fclose(pal_file);
}

int brix_main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    print("brix - GIF/LBM/PCX/TGA to RAW + PAL converter  Version 1.00\n");
    print("Pixels to 8-bit RAW, colours to a 6-bit VGA palette (PAL)\n\n");
    if (argc < 2 || argc > 4) show_syntax();

    for (int i = 1; i < argc; ++i)
        if (std::strlen(argv[i]) >= name_size) fatal_error("File name too long");
    copy_name(input_name, argv[1]);
    derive_output_names(argv[1], argc >= 3 ? argv[2] : nullptr, argc == 4 ? argv[3] : nullptr,
                        raw_name, pal_name);

    // The upper-cased copy chooses the format; the file is opened by the name as typed, since
    // names are case-sensitive here.
    char format_name[name_size];
    std::memcpy(format_name, input_name, name_size);
    upper_case(format_name);
    int format = choose_format(format_name);
    if (format < 0) fatal_error("Unknown format");
    return convert_image(format, input_name, raw_name, pal_name);
}

} // namespace brix
