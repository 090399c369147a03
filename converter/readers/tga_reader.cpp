// Truevision TGA, uncompressed and colour-mapped with 8-bit pixels, in any of the four screen
// origins. The colour map may hold 15, 16, 24 or 32-bit entries. Uncompressed true colour of 15,
// 16, 24 or 32 bits (alpha dropped) on request, with or without a colour map (which it does not
// use).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "converter/readers/byte_order.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

namespace brix {

namespace {

// Type 1, colour-mapped, needs no constant: it is what is left in decode_tga once these two are
// dealt with.
constexpr int no_image_data = 0;
constexpr int true_colour_image = 2;
// Two independent bits of the descriptor byte. With neither set, rows are stored bottom up and
// left to right.
constexpr std::uint8_t right_to_left = 0x10;
constexpr std::uint8_t top_row_first = 0x20;

// The 16-bit fields are widened to 32 bits, so first_entry + k cannot wrap: it is at most 65535 +
// 65534.
struct Header {
    std::uint8_t id_length;
    std::uint8_t map_type;
    std::uint8_t image_type;
    std::uint32_t first_entry;
    std::uint32_t map_length;
    std::uint8_t entry_bits;
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t pixel_depth;
    std::uint8_t descriptor;
};

// Needs all 18 header bytes. The values must stand in the order of the struct's fields; bytes 8 to
// 11 are not kept.
Header parse_header(const std::uint8_t* bytes) {
    return Header{bytes[0], bytes[1],         bytes[2],         le16(bytes + 3), le16(bytes + 5),
                  bytes[7], le16(bytes + 12), le16(bytes + 14), bytes[16],       bytes[17]};
}

// Entry k of the map is colour first_entry + k; colours past the 256th are read past.
int read_colour_map(ByteSource& in, const Header& header, std::uint8_t* palette) {
    // An empty map passes whatever its entry size says.
    if (header.map_length == 0) return tga::ok;
    std::size_t entry_size;
    switch (header.entry_bits) {
    case 15:
    case 16: entry_size = 2; break;
    case 24: entry_size = 3; break;
    case 32: entry_size = 4; break;
    default: return tga::bad_entry_size;
    }
    for (std::uint32_t k = 0; k < header.map_length; ++k) {
        std::uint8_t e[4];
        if (!in.read_exact(e, entry_size)) return tga::truncated;
        std::uint32_t index = header.first_entry + k;
        // The entry has to be read before it is dropped, or the pixels would be read from the
        // wrong place. With first_entry 250 and 10 entries, k = 6 to 9 are dropped.
        if (index > 255) continue;
        std::uint8_t* rgb = palette + 3 * index;
        if (entry_size == 2) {
            // Five bits each: blue in bits 0 to 4, green 5 to 9, red 10 to 14.
            std::uint32_t word = le16(e);
            // Doubling takes five bits to the six of the palette: 31 becomes 62. Bit 15 is masked
            // off.
            rgb[0] = static_cast<std::uint8_t>(2 * (word >> 10 & 31));
            rgb[1] = static_cast<std::uint8_t>(2 * (word >> 5 & 31));
            rgb[2] = static_cast<std::uint8_t>(2 * (word & 31));
        } else {
            // Entries are stored blue first; the fourth byte of a 32-bit entry is ignored.
            rgb[0] = vga_component(e[2]);
            rgb[1] = vga_component(e[1]);
            rgb[2] = vga_component(e[0]);
        }
    }
    return tga::ok;
}

// Each stored row goes to its place in the picture, turned round when stored right to left.
bool read_pixels(ByteSource& in, const Header& header, std::uint8_t* pixels) {
    std::size_t w = header.width;
    std::size_t h = header.height;
    // Here the stored order is already that of the picture, so one read does it all.
    if (header.descriptor == top_row_first) return in.read_exact(pixels, w * h);
    for (std::size_t r = 0; r < h; ++r) {
        // Bottom up with h = 3, stored rows 0, 1, 2 go to rows 2, 1, 0.
        std::size_t row = header.descriptor & top_row_first ? r : h - 1 - r;
        std::uint8_t* dst = pixels + row * w;
        if (!in.read_exact(dst, w)) return false;
        // One byte is one pixel, so reversing the bytes mirrors the row.
        if (header.descriptor & right_to_left) std::reverse(dst, dst + w);
    }
    return true;
}

// Rounds up to whole bytes: 15 and 16 give 2, 24 gives 3. Any size is accepted, as the map is only
// skipped.
std::size_t map_entry_bytes(std::uint8_t entry_bits) {
    return entry_bits == 15 ? 2 : (entry_bits + 7u) / 8u;
}

} // namespace

// Converts one stored row at a time into the RGB buffer. The picture is assigned only at the end,
// so a failure leaves it as it was. Descriptor bits other than the two origin bits are ignored
// here, while decode_tga rejects them.
int decode_tga_rgb(ByteSource& in, RgbPicture& picture) {
    std::uint8_t bytes[18];
    if (!in.read_exact(bytes, sizeof bytes)) return tga::truncated;
    const Header header = parse_header(bytes);
    if (header.image_type != true_colour_image) return tga::bad_type;
    if (header.pixel_depth != 15 && header.pixel_depth != 16 && header.pixel_depth != 24 &&
        header.pixel_depth != 32)
        return tga::bad_depth;
    // The pixels carry their own colours, so a map is passed over unread.
    std::uint64_t map_bytes =
        header.map_type == 1 ? std::uint64_t{header.map_length} * map_entry_bytes(header.entry_bits)
                             : 0;
    if (in.skip(header.id_length + map_bytes) != header.id_length + map_bytes)
        return tga::truncated;
    const std::uint64_t count = pixel_count(header.width, header.height);
    if (count == 0) return tga::no_pixels;
    const std::size_t stored = (header.pixel_depth + 7u) / 8u;
    // Checked before allocating, since a header alone can claim 65535 x 65535 pixels.
    if (in.remaining() < count * stored) return tga::truncated;
    PixelBuffer buffer = allocate_pixels(count * 3, false);
    if (!buffer) return tga::no_memory;
    const std::size_t w = header.width;
    const std::size_t h = header.height;
    auto row_bytes = std::make_unique<std::uint8_t[]>(w * stored);
    for (std::size_t r = 0; r < h; ++r) {
        if (!in.read_exact(row_bytes.get(), w * stored)) return tga::truncated;
        std::size_t row = header.descriptor & top_row_first ? r : h - 1 - r;
        std::uint8_t* dst = buffer.get() + row * w * 3;
        const std::uint8_t* src = row_bytes.get();
        for (std::size_t x = 0; x < w; ++x, src += stored) {
            // Mirrored with w = 4, x = 0 lands in column 3.
            std::size_t column = header.descriptor & right_to_left ? w - 1 - x : x;
            std::uint8_t* rgb = dst + 3 * column;
            if (stored == 2) {
                // Five bits each, red highest; the top bits repeat below to reach full white.
                const std::uint32_t word = le16(src);
                // The shift is 10, 5, 0 for red, green, blue.
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t five = word >> (10 - 5 * c) & 31;
                    // 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
                    rgb[c] = static_cast<std::uint8_t>(five << 3 | five >> 2);
                }
            } else {
                rgb[0] = src[2]; // stored blue, green, red
                rgb[1] = src[1];
                rgb[2] = src[0];
            }
        }
    }
    picture.rgb = std::move(buffer);
    picture.width = static_cast<std::int32_t>(header.width);
    picture.height = static_cast<std::int32_t>(header.height);
    return tga::ok;
}

int decode_tga(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    std::uint8_t bytes[18];
    if (!in.read_exact(bytes, sizeof bytes)) return tga::truncated;
    const Header header = parse_header(bytes);
    if (header.image_type > true_colour_image) return tga::bad_type;
    if (in.skip(header.id_length) != header.id_length) return tga::truncated;
    *width = static_cast<std::int32_t>(header.width);
    *height = static_cast<std::int32_t>(header.height);
    const std::uint64_t count = pixel_count(header.width, header.height);

    if (header.map_type != 1) {
        // Without a colour map only an empty image can stand; a true-colour picture is named.
        if (count == 0) {
            *pixels = nullptr;
            return tga::ok;
        }
        return header.image_type == true_colour_image ? tga::true_colour : tga::no_pixels;
    }
    // A true-colour picture may carry a colour map it does not use.
    if (header.image_type == true_colour_image) return tga::true_colour;
    if (header.pixel_depth != 8) return tga::bad_depth;
    if (int result = read_colour_map(in, header, palette); result != tga::ok) return result;
    if (header.image_type == no_image_data) {
        if (count != 0) return tga::no_pixels;
        *pixels = nullptr;
        return tga::ok;
    }
    if (header.descriptor & ~(right_to_left | top_row_first)) return tga::bad_descriptor;
    if (count == 0) {
        *pixels = nullptr;
        return tga::ok;
    }
    if (in.remaining() < count) return tga::truncated;
    PixelBuffer buffer = allocate_pixels(count, false);
    if (!buffer) return tga::no_memory;
    if (!read_pixels(in, header, buffer.get())) return tga::truncated;
    *pixels = buffer.release();
    return tga::ok;
}

// Does not return for a true-colour image; a caller that wants to handle one itself has to use
// decode_tga.
int read_tga(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height) {
    int result = open_and_decode(decode_tga, name, pixels, palette, width, height);
    if (result == tga::true_colour) {
        std::fputs("[UNSUPPORTED]: Hi or true color TGA image...\n", stdout);
        std::exit(1);
    }
    return result;
}

} // namespace brix
