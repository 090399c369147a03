// IFF FORM PBM: BMHD gives the size, CMAP the colours, BODY the rows (plain or ByteRun1); other
// chunks are passed over and the BODY ends the reading.
#include <algorithm>
#include <cstring>

#include "converter/readers/byte_order.h"
#include "converter/readers/byterun1.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"

namespace brix {

namespace {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t compression = 0;
    PixelBuffer pixels;
};

// The least number of BODY bytes that can give `rows` rows of `row_size` bytes.
std::uint64_t least_body_size(const Picture& picture, std::uint64_t row_size) {
    if (picture.compression == 0) return row_size * picture.height;
    return (row_size + 127) / 128 * 2 * picture.height; // runs of 128 from two bytes
}

int read_bmhd(ByteSource& in, Picture& picture, std::int32_t* width, std::int32_t* height) {
    std::uint8_t bmhd[20];
    // The header is taken as 20 bytes, whatever length its chunk gives.
    if (!in.read_exact(bmhd, sizeof bmhd)) return lbm::damaged;
    picture.width = be16(bmhd);
    picture.height = be16(bmhd + 2);
    *width = static_cast<std::int32_t>(picture.width);
    *height = static_cast<std::int32_t>(picture.height);
    if (bmhd[8] != 8) return lbm::bad_planes;
    picture.compression = bmhd[10];
    picture.pixels.reset(); // a second header replaces the first
    std::uint64_t count = pixel_count(picture.width, picture.height);
    if (count == 0) return lbm::no_memory;
    std::uint64_t row_size = picture.width + (picture.width & 1);
    // A file too short to hold the rows fails before anything is allocated for them.
    if (in.remaining() < least_body_size(picture, row_size)) return lbm::damaged;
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

bool read_body(ByteSource& in, const Picture& picture) {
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
    if (std::memcmp(form + 8, "ILBM", 4) == 0) return lbm::planar;
    if (std::memcmp(form + 8, "PBM ", 4) != 0) return lbm::unknown_type;

    Picture picture;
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
