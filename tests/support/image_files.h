// Image files built by code for the converter's tests and benchmarks: one small writer per
// format, each with the knobs that the tests turn (and that real writers vary).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/files.h"

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// The parts one after another.
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A picture: one palette index per pixel, rows top down; colours as 8-bit red, green, blue.
struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels;
    Bytes colours;
};

// Random pixels below `colours` and a palette of random colours, the same for the same seed.
Picture noise_picture(int width, int height, std::uint32_t seed, int colours = 256);
// Colour index (x + y) mod `colours`: long runs and repeated strings.
Picture gradient_picture(int width, int height, int colours = 256);

// The palette convention of the converter: each 8-bit component shifted right by 2, entries from
// 0 on, the rest of the 768 bytes as given in `rest`.
Bytes vga_palette(const Bytes& colours, std::uint8_t rest = 0);

// ---- GIF ----

// Packs codes of varying width, least significant bit first.
class CodePacker {
public:
    void put(int code, int width);
    Bytes finish(); // with the last partial byte
private:
    Bytes bytes_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

// Cuts data into sub-blocks of `block_size` bytes (the last one shorter) and adds the size-0
// terminator.
Bytes sub_blocks(const Bytes& data, std::size_t block_size = 255);

struct LzwOptions {
    bool start_with_clear = true;
    // Send a clear code when the table is full; otherwise go on with 12-bit codes.
    bool clear_when_full = true;
    bool end_code = true;
};
// The packed code stream (without the sub-block framing) for `pixels`.
Bytes lzw_encode(const Bytes& pixels, int root_size, const LzwOptions& options = {});

struct GifOptions {
    std::string signature = "GIF89a";
    bool global_table = true;
    int table_bits = 8;    // tables of 2 to the power table_bits entries
    Bytes local_colours{}; // a local colour table when not empty (padded to its size)
    int local_bits = 0;    // its size as table_bits; 0: the same as the global table
    int root_size = 8;
    bool interlaced = false;
    LzwOptions lzw{};
    std::size_t block_size = 255;
    bool extensions = true; // a graphic control and a comment extension before the image
    bool trailer = true;
};
Bytes write_gif(const Picture& picture, const GifOptions& options = {});

// The blocks of a GIF around hand-made image data: signature, screen descriptor with a global
// table of `colours` (2 to the power table_bits entries), then `body` as it is.
Bytes gif_with_body(const Bytes& colours, int table_bits, const Bytes& body);
// An image descriptor (0x2C and its 9 bytes) for an image of the given size, no local table.
Bytes gif_image_descriptor(int width, int height, std::uint8_t packed = 0);

// ---- PCX ----

struct PcxOptions {
    int bits_per_pixel = 8;
    int planes = 1;
    int xmin = 0;
    int ymin = 0;
    int bytes_per_line = -1; // -1: the width rounded up to even
    bool palette = true;
    Bytes stray_before_palette{}; // bytes some writers leave between the pixels and the palette
};
// Runs cut at the end of each scan line, pad bytes 0.
Bytes write_pcx(const Picture& picture, const PcxOptions& options = {});
// The run-length code of one stream of bytes.
Bytes pcx_rle_encode(const Bytes& data);

// ---- LBM (IFF PBM) ----

// A form type of "ILBM" stores the rows as bit planes (pixels must fit `planes` bits).
struct LbmOptions {
    std::string form_type = "PBM ";
    int planes = 8;
    std::uint8_t compression = 1;
    bool mask_plane = false; // ILBM: a mask plane after the colour planes of each row
    std::int64_t camg = -1;  // a CAMG chunk with these mode flags when not -1
    bool cmap = true;
    Bytes chunks_before_body{}; // whole chunks, placed between the CMAP and the BODY
    Bytes chunks_after_body{};
};
Bytes write_lbm(const Picture& picture, const LbmOptions& options = {});
// A true-colour ILBM of 24 or 32 planes (`options.planes`; no CMAP) from 8-bit red, green, blue:
// 8 planes of each, lowest bit first; the 8 of 32 planes past them hold alpha.
Bytes write_ilbm_rgb(int width, int height, const Bytes& rgb, const LbmOptions& options);
// An IFF chunk with its pad byte.
Bytes iff_chunk(const char* id, const Bytes& data);
// One row in ByteRun1.
Bytes byterun1_encode(const Bytes& row);

// ---- TGA ----

struct TgaOptions {
    std::uint8_t descriptor = 0x20; // top row first, rows left to right
    int entry_bits = 24;
    int first_entry = 0;
    Bytes id{};
    int image_type = 1;
    int map_type = 1;
    int pixel_depth = 8;
};
Bytes write_tga(const Picture& picture, const TgaOptions& options = {});
// A true-colour TGA (type 2) of 24 or 32 bits from 8-bit red, green, blue triples; with
// `colour_map` entries (24-bit), a colour map that the picture does not use.
Bytes write_tga_rgb(int width, int height, const Bytes& rgb, int bits = 24,
                    std::uint8_t descriptor = 0x20, const Bytes& colour_map = {});

// ---- PCX, true colour ----

// Three planes of 8 bits; bytes per line the width rounded up to even.
Bytes write_pcx_rgb(int width, int height, const Bytes& rgb);

// ---- PNG ----

struct PngImage {
    int width = 0;
    int height = 0;
    int colour_type = 3; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bit_depth = 8;
    std::vector<std::uint16_t> samples; // channels per pixel, rows top down
    Bytes palette{};                    // PLTE: red, green, blue triples
    Bytes transparency{};               // tRNS as it is, when not empty
};
struct PngOptions {
    bool interlaced = false; // Adam7
    int level = 6;           // zlib's compression level
    std::size_t idat_size = 8192;
};
Bytes write_png(const PngImage& image, const PngOptions& options = {});
// A palette PNG of the picture's indices and colours at the given bit depth.
PngImage png_of(const Picture& picture, int bit_depth = 8);
// A true-colour PNG (colour type 2) of 8-bit red, green, blue triples.
PngImage png_rgb(int width, int height, const Bytes& rgb);
// Smooth colour: hues across, light to dark down, with a little noise; 8-bit red, green, blue.
Bytes colour_picture(int width, int height, std::uint32_t seed);
// A small scene in true colour: an evening sky, a sun, two rows of hills, water.
Bytes scene_picture(int width, int height);
// A palette as a game might fix it: 16 text-mode colours, a 6 x 6 x 6 colour cube, 24 greys;
// 768 bytes of VGA values 0 to 63.
Bytes cube_palette();

} // namespace testing_support
