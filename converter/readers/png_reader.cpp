// PNG through libpng: palette images of 1 to 8 bits and greyscale of 8 bits or less become
// palette pictures with their own colours (transparency is dropped: the VGA has none); every
// other kind is true colour. Damaged files (bad checksums of critical chunks, a cut stream) fail.
#include <png.h>

#include <csetjmp>
#include <cstdlib>

#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

namespace brix {

namespace {

// Deflate gives at most about 1032 bytes from one; a file that asks for more than that many
// pixel bytes cannot hold them, and is refused before anything is allocated for them.
constexpr std::uint64_t most_inflation = 1032;

// What one pass through libpng uses. Plain data only: libpng reports errors by jumping out of
// its calls, which must not skip a destructor.
struct PngPass {
    ByteSource* in = nullptr;
    bool want_rgb = false;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::uint8_t* pixels = nullptr; // from malloc, handed out on success
    png_bytep* rows = nullptr;      // from malloc
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int result = png::damaged;
    std::uint8_t* palette = nullptr;
};

void read_bytes(png_structp png, png_bytep data, std::size_t length) {
    auto* in = static_cast<ByteSource*>(png_get_io_ptr(png));
    if (!in->read_exact(data, length)) png_error(png, "the file ends too soon");
}

[[noreturn]] void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

bool is_palette_kind(int colour_type, int bit_depth) {
    if (colour_type == PNG_COLOR_TYPE_PALETTE) return true;
    return (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) &&
           bit_depth <= 8;
}

// The colours of a palette picture, into the 6-bit palette.
void take_colours(PngPass& p, int colour_type, int bit_depth) {
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(p.png, p.info, &colours, &count) == PNG_INFO_PLTE) {
            for (int i = 0; i < count && i < 256; ++i) {
                p.palette[3 * i] = vga_component(colours[i].red);
                p.palette[3 * i + 1] = vga_component(colours[i].green);
                p.palette[3 * i + 2] = vga_component(colours[i].blue);
            }
        }
        return;
    }
    const int levels = 1 << bit_depth;
    for (int i = 0; i < levels; ++i) {
        auto grey = vga_component(static_cast<std::uint8_t>(i * 255 / (levels - 1)));
        p.palette[3 * i] = p.palette[3 * i + 1] = p.palette[3 * i + 2] = grey;
    }
}

// The whole decoding; every failure inside libpng comes back here through the jump.
void run(PngPass& p) {
    if (setjmp(png_jmpbuf(p.png))) return;
    png_set_read_fn(p.png, p.in, read_bytes);
    png_read_info(p.png, p.info);
    p.width = png_get_image_width(p.png, p.info);
    p.height = png_get_image_height(p.png, p.info);
    const int colour_type = png_get_color_type(p.png, p.info);
    const int bit_depth = png_get_bit_depth(p.png, p.info);
    const bool palette_kind = is_palette_kind(colour_type, bit_depth);
    if (!p.want_rgb && !palette_kind) {
        p.result = png::true_colour;
        return;
    }
    if (p.want_rgb) {
        png_set_expand(p.png);
        png_set_strip_16(p.png);
        png_set_strip_alpha(p.png);
        png_set_gray_to_rgb(p.png);
    } else {
        take_colours(p, colour_type, bit_depth);
        png_set_packing(p.png);
        png_set_strip_alpha(p.png);
    }
    png_set_interlace_handling(p.png);
    png_read_update_info(p.png, p.info);

    const std::uint64_t bytes_per_pixel = p.want_rgb ? 3 : 1;
    const std::uint64_t count = pixel_count(p.width, p.height);
    if (count == 0 || png_get_rowbytes(p.png, p.info) != p.width * bytes_per_pixel) return;
    const std::uint64_t stored_bits =
        std::uint64_t{p.width} * png_get_channels(p.png, p.info) * std::uint64_t(bit_depth);
    const std::uint64_t stored = p.height * ((stored_bits + 7) / 8 + 1);
    if (p.in->size_known() && stored / most_inflation > p.in->remaining()) return;

    PixelBuffer buffer = allocate_pixels(count * bytes_per_pixel, false);
    p.pixels = buffer.release();
    p.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * p.height));
    if (!p.pixels || !p.rows) {
        p.result = png::no_memory;
        return;
    }
    for (std::uint32_t y = 0; y < p.height; ++y)
        p.rows[y] = p.pixels + std::uint64_t{y} * p.width * bytes_per_pixel;
    png_read_image(p.png, p.rows);
    png_read_end(p.png, nullptr);
    p.result = png::ok;
}

int decode(ByteSource& in, bool want_rgb, std::uint8_t** pixels, std::uint8_t* palette,
           std::int32_t* width, std::int32_t* height) {
    std::uint8_t signature[8];
    if (!in.read_exact(signature, sizeof signature) || png_sig_cmp(signature, 0, 8) != 0)
        return png::not_png;
    PngPass p;
    p.in = &in;
    p.want_rgb = want_rgb;
    p.palette = palette;
    p.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (p.png) p.info = png_create_info_struct(p.png);
    if (!p.png || !p.info) {
        png_destroy_read_struct(&p.png, &p.info, nullptr);
        return png::no_memory;
    }
    png_set_sig_bytes(p.png, 8);
    run(p);
    png_destroy_read_struct(&p.png, &p.info, nullptr);
    std::free(p.rows);
    if (p.result != png::ok) {
        std::free(p.pixels);
        return p.result;
    }
    *pixels = p.pixels;
    *width = static_cast<std::int32_t>(p.width);
    *height = static_cast<std::int32_t>(p.height);
    return png::ok;
}

} // namespace

int decode_png(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    return decode(in, false, pixels, palette, width, height);
}

int decode_png_rgb(ByteSource& in, RgbPicture& picture) {
    std::uint8_t* pixels = nullptr;
    std::uint8_t unused[768];
    int result = decode(in, true, &pixels, unused, &picture.width, &picture.height);
    picture.rgb.reset(pixels);
    return result;
}

int read_png(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height) {
    return open_and_decode(decode_png, name, pixels, palette, width, height);
}

} // namespace brix
