// The image readers. Each one opens its file in mode "rb", allocates the pixel buffer (width x
// height bytes, rows top down, one palette index per pixel), writes the colours it finds into the
// caller's 768-byte palette as 6-bit VGA values, and reports the size. The result is 1 on success
// or a negative code that each reader numbers itself. A failing reader keeps nothing: its file is
// closed and its buffer released.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/readers/byte_source.h"

namespace brix {

namespace gif {
inline constexpr int ok = 1;
inline constexpr int cannot_open = -1;
inline constexpr int bad_signature = -2;        // not GIF87a or GIF89a
inline constexpr int no_global_table = -3;      // screen descriptor incomplete, or no global table
inline constexpr int extension_truncated = -4;  // the file ends inside an extension
inline constexpr int descriptor_truncated = -5; // ... inside an image descriptor or local table
inline constexpr int no_memory = -6;            // the pixels cannot be allocated (or size 0)
inline constexpr int bad_image_data = -7;       // bad or truncated image data; no image at all
inline constexpr int second_image = -8;
} // namespace gif

namespace lbm {
inline constexpr int ok = 1;
inline constexpr int cannot_open = -1;
inline constexpr int not_form = -2;
inline constexpr int unknown_type = -3; // FORM type neither PBM nor ILBM
inline constexpr int no_memory = -4;
inline constexpr int damaged = -5; // ends before or inside its BODY; BODY before BMHD
inline constexpr int bad_planes =
    -6; // PBM of other than 8 planes; ILBM of other than 1 to 8, 24, 32
inline constexpr int screen_mode = -8; // hold-and-modify of other than 6 or 8 planes
// 24 or 32 planes, or hold-and-modify: read by decode_lbm_rgb.
inline constexpr int true_colour = -9;
inline constexpr int palette_picture = -10; // only from decode_lbm_rgb: read by decode_lbm
} // namespace lbm

namespace pcx {
inline constexpr int ok = 1;
inline constexpr int cannot_open = -1;
inline constexpr int no_memory = -2;
inline constexpr int not_8bit = -3;    // not 8 bits per pixel in one plane
inline constexpr int truncated = -4;   // ends inside its header, pixel data or palette block
inline constexpr int true_colour = -5; // 8 bits in each of three planes: read by decode_pcx_rgb
} // namespace pcx

namespace tga {
inline constexpr int ok = 1;
inline constexpr int cannot_open = -1;
inline constexpr int no_memory = -2;
inline constexpr int bad_type = -3;       // image type above 2
inline constexpr int bad_depth = -4;      // pixel depth other than 8
inline constexpr int bad_entry_size = -5; // colour-map entry size other than 15, 16, 24 or 32
inline constexpr int bad_descriptor = -6; // descriptor byte other than 0x00, 0x10, 0x20, 0x30
inline constexpr int truncated = -7;      // ends inside its header, colour map or pixels
inline constexpr int no_pixels = -8;      // a non-empty image whose file carries no pixels
// Only from decode_tga: a true-colour image, which read_tga reports itself and ends the program.
inline constexpr int true_colour = -9;
} // namespace tga

namespace png {
inline constexpr int ok = 1;
inline constexpr int cannot_open = -1;
inline constexpr int not_png = -2;     // no PNG signature
inline constexpr int damaged = -3;     // a bad chunk, a checksum that fails, a cut stream
inline constexpr int no_memory = -4;   // the pixels cannot be allocated
inline constexpr int true_colour = -5; // true colour, or 16-bit grey: read by decode_png_rgb
} // namespace png

// The readers of the converter: file name, place for the pixel-buffer pointer, palette, places
// for the width and the height.
int read_gif(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height);
int read_lbm(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height);
int read_pcx(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height);
int read_tga(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height);
int read_png(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height);

// The same readers on an input that is already open (a file or a block of memory).
int decode_gif(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height);
int decode_lbm(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height);
int decode_pcx(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height);
int decode_tga(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height);
int decode_png(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height);

// True-colour pictures, for the inputs the readers above name true colour: the picture in 8-bit
// red, green, blue, and the reader's own codes.
struct RgbPicture;
int decode_lbm_rgb(ByteSource& in, RgbPicture& picture);
int decode_pcx_rgb(ByteSource& in, RgbPicture& picture);
int decode_tga_rgb(ByteSource& in, RgbPicture& picture);
int decode_png_rgb(ByteSource& in, RgbPicture& picture);

// The palette convention: a file's 8-bit component kept as its top 6 bits.
inline std::uint8_t vga_component(std::uint8_t file_component) {
    return static_cast<std::uint8_t>(file_component >> 2);
}
// `count` components of a file's colour table into the palette.
inline void to_vga(const std::uint8_t* file_components, std::size_t count, std::uint8_t* palette) {
    for (std::size_t i = 0; i < count; ++i) palette[i] = vga_component(file_components[i]);
}
// Up to `count` (at most 768) components read from the input into the palette; those the input
// still had, which the result counts.
inline std::size_t read_vga_colours(ByteSource& in, std::size_t count, std::uint8_t* palette) {
    std::uint8_t table[768];
    std::size_t got = in.read(table, count < sizeof table ? count : sizeof table);
    to_vga(table, got, palette);
    return got;
}

// Which reader an input's first bytes call for, by their signatures (0 GIF, 1 LBM, 2 PCX, 3 TGA,
// 4 PNG), for an input whose name does not say; -1 when none fits. The input is left at its
// start.
int recognise_format(ByteSource& in);

// What the readers do with a file: open it and decode it. All number "cannot open" -1.
using Decoder = int (*)(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette,
                        std::int32_t* width, std::int32_t* height);
inline int open_and_decode(Decoder decode, const char* name, std::uint8_t** pixels,
                           std::uint8_t* palette, std::int32_t* width, std::int32_t* height) {
    static_assert(gif::cannot_open == -1 && lbm::cannot_open == -1 && pcx::cannot_open == -1 &&
                  tga::cannot_open == -1 && png::cannot_open == -1);
    auto in = ByteSource::open_file(name);
    if (!in->is_open()) return -1;
    return decode(*in, pixels, palette, width, height);
}

} // namespace brix
