// IFF pictures: FORM PBM (one byte a pixel) and FORM ILBM (1 to 8 bit planes, each row stored
// plane after plane, with an optional mask plane that is skipped). BMHD gives the size, CMAP the
// colours, CAMG the Amiga screen mode, BODY the rows (plain or ByteRun1); other chunks are
// passed over and the BODY ends the reading.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "converter/readers/byte_order.h"
#include "converter/readers/byterun1.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"

namespace brix {

namespace {

// Amiga screen modes whose pixels are not palette indices.
constexpr std::uint32_t hold_and_modify = 0x800;
constexpr std::uint32_t extra_half_brite = 0x80;
constexpr std::uint8_t has_mask_plane = 1;

struct Picture {
    bool planar = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t compression = 0;
    int planes = 8;
    int stored_planes = 8; // with the mask plane
    PixelBuffer pixels;

    // The stored bytes of one row of one plane (planar) or of the whole row (chunky).
    std::uint64_t plane_row_size() const {
        return planar ? (std::uint64_t{width} + 15) / 16 * 2 : width + (width & 1);
    }
    int stored_rows_per_row() const { return planar ? stored_planes : 1; }
};

// The least number of BODY bytes that can give the picture's rows.
std::uint64_t least_body_size(const Picture& picture) {
    std::uint64_t row_size = picture.plane_row_size();
    std::uint64_t rows = std::uint64_t{picture.height} * picture.stored_rows_per_row();
    if (picture.compression == 0) return row_size * rows;
    return (row_size + 127) / 128 * 2 * rows; // runs of 128 from two bytes
}

int read_bmhd(ByteSource& in, Picture& picture, std::int32_t* width, std::int32_t* height) {
    std::uint8_t bmhd[20];
    // The header is taken as 20 bytes, whatever length its chunk gives.
    if (!in.read_exact(bmhd, sizeof bmhd)) return lbm::damaged;
    picture.width = be16(bmhd);
    picture.height = be16(bmhd + 2);
    *width = static_cast<std::int32_t>(picture.width);
    *height = static_cast<std::int32_t>(picture.height);
    picture.planes = bmhd[8];
    if (picture.planar ? picture.planes < 1 || picture.planes > 8 : picture.planes != 8)
        return lbm::bad_planes;
    picture.stored_planes = picture.planes + (bmhd[9] == has_mask_plane ? 1 : 0);
    picture.compression = bmhd[10];
    picture.pixels.reset(); // a second header replaces the first
    std::uint64_t count = pixel_count(picture.width, picture.height);
    if (count == 0) return lbm::no_memory;
    // A file too short to hold the rows fails before anything is allocated for them.
    if (in.remaining() < least_body_size(picture)) return lbm::damaged;
    picture.pixels = allocate_pixels(count, false);
    if (!picture.pixels) return lbm::no_memory;
    return lbm::ok;
}

// The chunk's pad byte is read along with the colours, on purpose (it lands in the first
// component of the entry after the last colour). Colours past the 256th are passed over.
void read_cmap(ByteSource& in, std::uint64_t length, std::uint8_t* palette) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, 768));
    read_vga_colours(in, wanted, palette);
    in.skip(length - wanted);
}

// For each byte of a plane, its eight bits as the lowest bits of eight bytes, the leftmost pixel
// (the most significant bit) first.
constexpr auto spread_bits = [] {
    std::array<std::uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) table[static_cast<std::size_t>(b)] |= std::uint64_t{1} << (8 * i);
    return table;
}();

// Reads one stored row of `size` bytes, plain or ByteRun1.
bool read_stored_row(ByteSource& in, const Picture& picture, std::uint8_t* out, std::size_t size) {
    if (picture.compression != 0) return byterun1_unpack_row(in, out, size, size);
    return in.read_exact(out, size);
}

// Each row is stored as one row of bits per plane, lowest plane first, the most significant bit
// the leftmost pixel; bit p of a pixel's index comes from plane p. The mask plane is read past.
bool read_planar_body(ByteSource& in, const Picture& picture) {
    const std::size_t width = picture.width;
    const std::size_t plane_size = static_cast<std::size_t>(picture.plane_row_size());
    std::vector<std::uint8_t> planes(plane_size * static_cast<std::size_t>(picture.stored_planes));
    std::uint8_t* row = picture.pixels.get();
    for (std::uint32_t y = 0; y < picture.height; ++y, row += width) {
        for (int p = 0; p < picture.stored_planes; ++p)
            if (!read_stored_row(in, picture, planes.data() + plane_size * p, plane_size))
                return false;
        // Eight pixels at a time: each plane byte spread to one bit in each of eight bytes.
        for (std::size_t x = 0; x < width; x += 8) {
            std::uint64_t eight = 0;
            for (int p = 0; p < picture.planes; ++p)
                eight |= spread_bits[planes[plane_size * static_cast<std::size_t>(p) + x / 8]] << p;
            std::uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(eight >> (8 * i));
            std::memcpy(row + x, bytes, std::min<std::size_t>(8, width - x));
        }
    }
    return true;
}

bool read_body(ByteSource& in, const Picture& picture) {
    if (picture.planar) return read_planar_body(in, picture);
    std::size_t width = picture.width;
    std::size_t row_size = width + (width & 1); // rows are stored at an even length
    std::uint8_t* row = picture.pixels.get();
    for (std::uint32_t y = 0; y < picture.height; ++y, row += width) {
        if (picture.compression != 0) {
            if (!byterun1_unpack_row(in, row, row_size, width)) return false;
        } else {
            if (!in.read_exact(row, width)) return false;
            if (in.skip(row_size - width) != row_size - width) return false;
        }
    }
    return true;
}

} // namespace

int decode_lbm(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    std::uint8_t form[12];
    if (!in.read_exact(form, sizeof form) || std::memcmp(form, "FORM", 4) != 0)
        return lbm::not_form;
    Picture picture;
    picture.planar = std::memcmp(form + 8, "ILBM", 4) == 0;
    if (!picture.planar && std::memcmp(form + 8, "PBM ", 4) != 0) return lbm::unknown_type;

    for (;;) {
        std::uint8_t chunk[8];
        if (!in.read_exact(chunk, sizeof chunk)) return lbm::damaged; // no BODY
        // An odd-length chunk is followed by a pad byte.
        std::uint64_t length = be32(chunk + 4);
        length += length & 1;
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            if (int result = read_bmhd(in, picture, width, height); result != lbm::ok)
                return result;
        } else if (std::memcmp(chunk, "CMAP", 4) == 0) {
            read_cmap(in, length, palette);
        } else if (std::memcmp(chunk, "CAMG", 4) == 0 && picture.planar && length >= 4) {
            std::uint8_t mode[4];
            if (!in.read_exact(mode, sizeof mode)) return lbm::damaged;
            if (be32(mode) & (hold_and_modify | extra_half_brite)) return lbm::screen_mode;
            in.skip(length - 4);
        } else if (std::memcmp(chunk, "BODY", 4) == 0) {
            if (!picture.pixels || !read_body(in, picture)) return lbm::damaged;
            *pixels = picture.pixels.release();
            return lbm::ok;
        } else {
            in.skip(length);
        }
    }
}

int read_lbm(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height) {
    return open_and_decode(decode_lbm, name, pixels, palette, width, height);
}

} // namespace brix
