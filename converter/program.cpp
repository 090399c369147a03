#include "converter/program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "converter/colour/oklab.h"
#include "converter/colour/quantise.h"
#include "converter/colour/remap.h"
#include "converter/names.h"
#include "converter/png_writer.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"
#include "files/output_file.h"
#include "files/whole_file.h"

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

using RgbDecoder = int (*)(ByteSource&, RgbPicture&);

struct Format {
    Decoder decode;
    const char* failure;
    RgbDecoder decode_rgb; // for the inputs `decode` names true colour with `true_colour`
    int true_colour;
};
constexpr int png_format = 4;
constexpr Format formats[] = {
    {decode_gif, "Loading GIF failed", nullptr, 0},
    {decode_lbm, "Loading LBM failed", decode_lbm_rgb, lbm::true_colour},
    {decode_pcx, "Loading PCX failed", decode_pcx_rgb, pcx::true_colour},
    {decode_tga, "Loading TGA failed", decode_tga_rgb, tga::true_colour},
    {decode_png, "Loading PNG failed", decode_png_rgb, png::true_colour},
};
constexpr int tga_format = 3;

bool is_option(const char* argument) {
    return std::strncmp(argument, "--", 2) == 0;
}

void show_help() {
    print(
        "Syntax: brix input_file [raw_file[.RAW]] [pal_file[.PAL]] [options]\n\n"
        "Reads, chosen by the input's extension in any case:\n"
        "  GIF  GIF87a, GIF89a: the first image\n"
        "  LBM  IFF PBM of 8 planes; ILBM of 1 to 8 planes, extra half-brite; 24 or 32 planes\n"
        "       and HAM6/HAM8 true colour with --colours or --palette (.LBM, .IFF)\n"
        "  PCX  256 colours; 24-bit true colour with --colours or --palette\n"
        "  TGA  uncompressed, 256 colours; 15 to 32-bit true colour with --colours or --palette\n"
        "  PNG  palette (1 to 8 bits), greyscale (up to 8 bits); true colour with --colours or "
        "--palette\n"
        "Standard input or a pipe with no such extension is known by its first bytes.\n\n"
        "Writes the pixels to the RAW file (one palette index a byte, no header) and the colours\n"
        "to the PAL file (256 entries of red, green, blue, 0 to 63).\n\n"
        "Options, after the file names:\n"
        "  --colours N     reduce the picture to N colours (2 to 256)\n"
        "  --palette FILE  map the picture onto FILE, a 768-byte VGA palette (values 0 to 63),\n"
        "                  and write that palette: all the pictures of a game can share it\n"
        "  --reserve N     with --palette: entries 0 to N-1 are left out of the choice\n"
        "  --dither        spread the colour error over neighbouring pixels (Floyd-Steinberg)\n"
        "  --preview FILE  also write a PNG of what the RAW and PAL show on a VGA\n"
        "  --help          this text\n");
}

// A palette file given with --palette: exactly 768 bytes, each a VGA value 0 to 63.
void load_palette_file(const std::string& name, std::uint8_t* palette) {
    files::WholeFile file;
    if (!files::read_whole_file(name.c_str(), 768, &file))
        fatal_error(("Reading palette file " + name + " failed").c_str());
    bool good = file.bytes.size() == 768 && !file.cut;
    for (std::size_t i = 0; good && i < 768; ++i) good = file.bytes[i] <= 63;
    if (!good)
        fatal_error(("Palette file " + name + " is not 768 bytes of values 0 to 63").c_str());
    std::memcpy(palette, file.bytes.data(), 768);
}

// For the tests that stop the program at one of its steps and kill it there: BRIX_TEST_STOP_AT
// names the step.
void step(const char* name) {
    static const char* const stop_at = std::getenv("BRIX_TEST_STOP_AT");
    if (stop_at && std::strcmp(stop_at, name) == 0) raise(SIGSTOP);
}

// An output of the run: the data written whole into a file that appears only when committed.
void write_output(files::OutputFile& file, const char* name, const std::uint8_t* data,
                  std::size_t size, const char* creating, const char* writing, int status = 1) {
    if (!file.open(name)) fatal_error(creating);
    // A file that could not be written whole (a full disk) must not pass for a conversion.
    if (!file.write(data, size)) fatal_error(writing, status);
}

// The 8-bit colours a VGA shows for the 6-bit palette.
std::vector<std::uint8_t> shown_colours(const std::uint8_t* palette) {
    std::vector<std::uint8_t> colours(768);
    for (std::size_t i = 0; i < 768; ++i) colours[i] = vga_to_8bit(palette[i]);
    return colours;
}

// The picture in the colours it shows, for a palette picture that is to be reduced or mapped.
PixelBuffer expand(const std::uint8_t* pixels, std::uint64_t count, const std::uint8_t* palette) {
    PixelBuffer rgb = allocate_pixels(count * 3, false);
    if (!rgb) return rgb;
    std::vector<std::uint8_t> colours = shown_colours(palette);
    std::uint8_t* out = rgb.get();
    for (std::uint64_t i = 0; i < count; ++i, out += 3)
        std::memcpy(out, colours.data() + 3 * std::size_t{pixels[i]}, 3);
    return rgb;
}

[[noreturn]] void refuse_true_colour(int format) {
    const char* hint = "brix: this is a true-colour picture; add --colours 256 (or --palette "
                       "GAME.PAL) to convert it\n";
    if (format == tga_format) {
        print("[UNSUPPORTED]: Hi or true color TGA image...\n");
        std::fputs(hint, stderr);
        std::exit(1);
    }
    std::fputs(hint, stderr);
    fatal_error(formats[format].failure);
}

// Reduces the picture to `options.colours` colours or maps it onto the given palette: `pixels`
// and `palette` become the result.
void reduce_colours(const std::uint8_t* rgb, std::int32_t width, std::int32_t height,
                    const Options& options, std::uint8_t* palette, std::uint8_t* pixels) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    RemapTarget target{nullptr, 256, options.reserve};
    if (options.colours != 0) {
        std::uint8_t chosen[768] = {};
        int count = choose_colours(rgb, w, h, options.colours, chosen);
        if (count == 0) fatal_error("Reducing the colours failed");
        std::memset(palette, 0, 768);
        to_vga(chosen, static_cast<std::size_t>(count) * 3, palette);
        target = RemapTarget{nullptr, count, 0};
    }
    std::vector<std::uint8_t> colours = shown_colours(palette);
    target.rgb = colours.data();
    remap(rgb, w, h, target, options.dither, pixels);
}

} // namespace

void show_syntax() {
    print("Syntax: brix input_file(.GIF|.LBM|.PCX|.TGA) [raw_file[.RAW]] [pal_file[.PAL]]\n\n");
    print("GIF:  GIF87a,GIF89a\n");
    print("LBM:  PBM only\n");
    print("PCX:  256 colors\n");
    print("TGA:  uncompressed, 256 colors\n\n");
    std::exit(1);
}

void fatal_error(const char* message, int status) {
    // On a terminal the frame starts a line of its own.
    if (!at_line_start && isatty(STDOUT_FILENO)) print("\n");
    std::printf("[ERROR]: %s...\n\n", message);
    std::exit(status);
}

int convert_image(int format, ByteSource& in, const char* raw, const char* pal,
                  const Options& options) {
    if (format < 0 || format > png_format) fatal_error("Bad file format");
    std::uint8_t palette[768] = {};
    if (!options.palette_file.empty()) load_palette_file(options.palette_file, palette);
    std::uint8_t file_palette[768] = {};
    // Kept where the leak checker can see it: the program may end while it is in use.
    static std::uint8_t* pixels;
    pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    const Format& reader = formats[format];
    int result = in.is_open() ? reader.decode(in, &pixels, file_palette, &width, &height) : -1;
    RgbPicture picture;
    if (reader.decode_rgb && result == reader.true_colour) {
        if (!options.reduces_colours()) refuse_true_colour(format);
        // The same input again from its start: a pipe's bytes were kept as they were read.
        in.seek(0);
        result = reader.decode_rgb(in, picture);
        width = picture.width;
        height = picture.height;
    }
    if (result != 1) fatal_error(reader.failure);
    step("read");
    if (options.palette_file.empty()) std::memcpy(palette, file_palette, sizeof palette);

    const std::uint64_t count = pixel_count(width, height);
    if (options.reduces_colours() && count != 0) {
        if (!picture.rgb) {
            picture.rgb = expand(pixels, count, file_palette);
            std::free(pixels);
            pixels = nullptr;
        }
        if (!pixels) pixels = allocate_pixels(count, false).release();
        if (!picture.rgb || !pixels) fatal_error("Not enough memory for the colours");
        reduce_colours(picture.rgb.get(), width, height, options, palette, pixels);
        picture.rgb.reset();
    }

    files::OutputFile raw_file, pal_file, preview_file;
    write_output(raw_file, raw, pixels, static_cast<std::size_t>(count), "Creating RAW file failed",
                 "Writing RAW file failed");
    step("raw-written");
    write_output(pal_file, pal, palette, sizeof palette, "Creating PAL file failed",
                 "Writing PAL file failed", 255);
    step("pal-written");
    if (!options.preview_file.empty()) {
        std::vector<std::uint8_t> colours = shown_colours(palette);
        std::vector<std::uint8_t> png =
            count != 0 ? encode_png(pixels, static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height), colours.data())
                       : std::vector<std::uint8_t>{};
        if (png.empty()) fatal_error("Making the preview failed");
        write_output(preview_file, options.preview_file.c_str(), png.data(), png.size(),
                     "Creating preview file failed", "Writing preview file failed");
        step("preview-written");
    }
    std::free(pixels);
    pixels = nullptr;
    // All the outputs or none of them: a stop asked for meanwhile waits until they are in place.
    files::SignalsHeld held;
    if (!raw_file.commit()) fatal_error("Writing RAW file failed");
    step("raw-committed");
    if (!pal_file.commit()) fatal_error("Writing PAL file failed", 255);
    if (!options.preview_file.empty() && !preview_file.commit())
        fatal_error("Writing preview file failed");
    return 0;
}

int brix_main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    print("brix - GIF/LBM/PCX/TGA to RAW + PAL converter  Version 1.00\n");
    print("Pixels to 8-bit RAW, colours to a 6-bit VGA palette (PAL)\n\n");
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        show_help();
        return 0;
    }
    // The input comes first; the output names are the arguments before the first option.
    int names = argc >= 2 ? 1 : 0;
    while (names + 1 < argc && !is_option(argv[names + 1])) ++names;
    if (names < 1 || names > 3) show_syntax();
    Options options;
    std::string problem = parse_options(argc - 1 - names, argv + 1 + names, options);
    if (!problem.empty()) fatal_error(problem.c_str());
    if (options.help) {
        show_help();
        return 0;
    }

    for (int i = 1; i <= names; ++i)
        if (std::strlen(argv[i]) >= name_size) fatal_error("File name too long");
    copy_name(input_name, argv[1]);
    if (!derive_output_names(argv[1], names >= 2 ? argv[2] : nullptr,
                             names == 3 ? argv[3] : nullptr, raw_name, pal_name))
        fatal_error("File name too long");

    // The upper-cased copy chooses the format; the file is opened by the name as typed, since
    // names are case-sensitive here.
    char format_name[name_size];
    std::memcpy(format_name, input_name, name_size);
    upper_case(format_name);
    int format = choose_format(format_name);
    // Standard input, a pipe or a <(...) has a name that says nothing: its first bytes say what
    // it is.
    struct stat info {};
    const bool stream =
        (stat(input_name, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) ||
        std::strncmp(input_name, "/dev/", 5) == 0 || std::strncmp(input_name, "/proc/", 6) == 0;
    if (format < 0 && !stream) fatal_error("Unknown format");
    // Opened once: a pipe can be read only once.
    auto in = ByteSource::open_file(input_name);
    if (format < 0) format = recognise_format(*in);
    if (format < 0) fatal_error("Unknown format");
    // Outputs of a run that is stopped go with it, even where the file system needs names for
    // them while they are written.
    files::remove_unfinished_on_signals();
    return convert_image(format, *in, raw_name, pal_name, options);
}

} // namespace brix
