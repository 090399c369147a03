// PCX, 8 bits per pixel in one plane: run-length coded scan lines, then the 256-colour palette
// block (the byte 12 and 768 bytes of red, green, blue).
#include "converter/readers/byte_order.h"
#include "converter/readers/pcx_rle.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"

namespace brix {

namespace {

constexpr std::uint8_t palette_marker = 12;
constexpr std::uint64_t palette_block_size = 769;

bool read_palette_block(ByteSource& in, std::uint8_t* palette) {
    std::uint8_t colours[768];
    if (!in.read_exact(colours, sizeof colours)) return false;
    to_vga(colours, sizeof colours, palette);
    return true;
}

// The palette block ends the file; writers may leave stray bytes before it, so it is first
// looked for at the end, then right after the last pixel. A file without one keeps the
// caller's palette.
int read_palette(ByteSource& in, std::uint8_t* palette) {
    std::uint64_t after_pixels = in.position();
    if (in.size_known() && in.remaining() >= palette_block_size) {
        in.seek(in.size() - palette_block_size);
        if (in.get() == palette_marker)
            return read_palette_block(in, palette) ? pcx::ok : pcx::truncated;
        in.seek(after_pixels);
    }
    if (in.get() != palette_marker) return pcx::ok;
    return read_palette_block(in, palette) ? pcx::ok : pcx::truncated;
}

} // namespace

int decode_pcx(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    *pixels = nullptr;
    std::uint8_t header[128];
    if (!in.read_exact(header, sizeof header)) return pcx::truncated;
    if (header[3] != 8 || header[65] != 1) return pcx::not_8bit;
    std::int32_t w = le16(header + 8) - le16(header + 4) + 1;
    std::int32_t h = le16(header + 10) - le16(header + 6) + 1;
    std::uint64_t count = pixel_count(w, h);
    if (count == 0) return pcx::no_memory;

    // Scan lines of bytes-per-line bytes when that covers the width; their surplus is dropped.
    // A smaller value cannot be right, and the data is then read as one stream of pixels.
    std::uint64_t bytes_per_line = static_cast<std::uint64_t>(le16(header + 66));
    std::uint64_t line = bytes_per_line >= static_cast<std::uint64_t>(w)
                             ? bytes_per_line
                             : static_cast<std::uint64_t>(w);
    // Two bytes give at most 63 pixels: a file shorter than that bound ends inside its pixels.
    if (in.remaining() < (line * static_cast<std::uint64_t>(h) + 31) / 32) return pcx::truncated;

    PixelBuffer buffer = allocate_pixels(count, false);
    if (!buffer) return pcx::no_memory;
    *width = w;
    *height = h;

    PcxRunDecoder runs;
    if (line == static_cast<std::uint64_t>(w)) {
        if (!runs.unpack(in, buffer.get(), count)) return pcx::truncated;
    } else {
        std::uint8_t* row = buffer.get();
        for (std::int32_t y = 0; y < h; ++y, row += w) {
            if (!runs.unpack(in, row, static_cast<std::size_t>(w)) ||
                !runs.unpack(in, nullptr, line - static_cast<std::uint64_t>(w)))
                return pcx::truncated;
        }
    }
    // What is left of a run that passes the last pixel is dropped.
    if (int result = read_palette(in, palette); result != pcx::ok) return result;
    *pixels = buffer.release();
    return pcx::ok;
}

int read_pcx(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height) {
    *pixels = nullptr;
    return open_and_decode(decode_pcx, name, pixels, palette, width, height);
}

} // namespace brix
