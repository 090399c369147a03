// PCX, 8 bits per pixel in one plane: run-length coded scan lines, then the 256-colour palette
// block (the byte 12 and 768 bytes of red, green, blue). True-colour PCX (8 bits in each of three
// planes, a scan line holding the red, the green and the blue plane in turn) on request.
#include <memory>

#include "converter/readers/byte_order.h"
#include "converter/readers/pcx_rle.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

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
// looked for at the end, then right after the last pixel. A file with another byte there keeps
// the caller's palette.
int read_palette(ByteSource& in, std::uint8_t* palette) {
    std::uint64_t after_pixels = in.position();
    if (in.size_known() && in.remaining() >= palette_block_size) {
        in.seek(in.size() - palette_block_size);
        if (in.get() == palette_marker)
            return read_palette_block(in, palette) ? pcx::ok : pcx::truncated;
        in.seek(after_pixels);
    }
    int marker = in.get();
    // A file that ends right after its pixels has lost its palette block.
    if (marker < 0) return pcx::truncated;
    if (marker != palette_marker) return pcx::ok;
    return read_palette_block(in, palette) ? pcx::ok : pcx::truncated;
}

struct Layout {
    std::int32_t width;
    std::int32_t height;
    std::uint64_t line; // stored bytes of one plane of a scan line
};

// The size from the edges, and the stored scan lines: bytes-per-line bytes for each plane when
// that covers the width (the surplus is dropped); a smaller value cannot be right, and the data
// is then read as one stream of pixels.
int lay_out(ByteSource& in, const std::uint8_t* header, std::uint64_t planes, Layout& layout) {
    layout.width = le16(header + 8) - le16(header + 4) + 1;
    layout.height = le16(header + 10) - le16(header + 6) + 1;
    if (pixel_count(layout.width, layout.height) == 0) return pcx::no_memory;
    std::uint64_t bytes_per_line = le16(header + 66);
    std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    layout.line = bytes_per_line >= width ? bytes_per_line : width;
    // Two bytes give at most 63 pixels: a file shorter than that bound ends inside its pixels.
    if (in.remaining() <
        (layout.line * planes * static_cast<std::uint64_t>(layout.height) + 31) / 32)
        return pcx::truncated;
    return pcx::ok;
}

} // namespace

int decode_pcx_rgb(ByteSource& in, RgbPicture& picture) {
    std::uint8_t header[128];
    if (!in.read_exact(header, sizeof header)) return pcx::truncated;
    if (header[3] != 8 || header[65] != 3) return pcx::not_8bit;
    Layout layout;
    if (int result = lay_out(in, header, 3, layout); result != pcx::ok) return result;
    const std::size_t w = static_cast<std::size_t>(layout.width);
    PixelBuffer buffer = allocate_pixels(pixel_count(layout.width, layout.height) * 3, false);
    if (!buffer) return pcx::no_memory;
    const std::size_t line = static_cast<std::size_t>(layout.line);
    auto planes = std::make_unique<std::uint8_t[]>(line * 3);
    PcxRunDecoder runs;
    std::uint8_t* out = buffer.get();
    for (std::int32_t y = 0; y < layout.height; ++y) {
        if (!runs.unpack(in, planes.get(), line * 3)) return pcx::truncated;
        for (std::size_t x = 0; x < w; ++x) {
            *out++ = planes[x];
            *out++ = planes[line + x];
            *out++ = planes[2 * line + x];
        }
    }
    picture.rgb = std::move(buffer);
    picture.width = layout.width;
    picture.height = layout.height;
    return pcx::ok;
}

int decode_pcx(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    *pixels = nullptr;
    std::uint8_t header[128];
    if (!in.read_exact(header, sizeof header)) return pcx::truncated;
    if (header[3] == 8 && header[65] == 3) return pcx::true_colour;
    if (header[3] != 8 || header[65] != 1) return pcx::not_8bit;
    Layout layout;
    if (int result = lay_out(in, header, 1, layout); result != pcx::ok) return result;
    const std::int32_t w = layout.width;
    const std::int32_t h = layout.height;
    const std::uint64_t count = pixel_count(w, h);
    const std::uint64_t line = layout.line;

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
