#include "converter/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace brix {

namespace {

// What the libpng pass uses; plain data, since libpng leaves its calls by a jump on failure.
struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* colours = nullptr;
    std::vector<std::uint8_t>* out = nullptr;
    bool ok = false;
};

void append(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void run(PngWrite& w) {
    if (setjmp(png_jmpbuf(w.png))) return;
    png_set_write_fn(w.png, w.out, append, flush);
    png_set_IHDR(w.png, w.info, w.width, w.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = png_color{w.colours[3 * i], w.colours[3 * i + 1], w.colours[3 * i + 2]};
    png_set_PLTE(w.png, w.info, palette, 256);
    // Index pictures gain nothing from row filters; the fastest level that still packs them well.
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(w.png, 3);
    png_write_info(w.png, w.info);
    for (std::uint32_t y = 0; y < w.height; ++y)
        png_write_row(w.png, w.pixels + std::size_t{y} * w.width);
    png_write_end(w.png, nullptr);
    w.ok = true;
}

} // namespace

std::vector<std::uint8_t> encode_png(const std::uint8_t* pixels, std::uint32_t width,
                                     std::uint32_t height, const std::uint8_t* colours) {
    std::vector<std::uint8_t> out;
    PngWrite w;
    w.pixels = pixels;
    w.width = width;
    w.height = height;
    w.colours = colours;
    w.out = &out;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (w.png && w.info) run(w);
    png_destroy_write_struct(&w.png, &w.info);
    if (!w.ok) out.clear();
    return out;
}

} // namespace brix
