// IFF pictures: FORM PBM (one byte a pixel) and FORM ILBM (bit planes, each row stored plane after
// plane, with an optional mask plane that is skipped). BMHD gives the size, CMAP the colours, CAMG
// the Amiga screen mode, BODY the rows (plain or ByteRun1); other chunks are passed over and the
// BODY ends the reading.
//
// An ILBM of 1 to 8 planes is a palette picture; in extra-half-brite mode (6 planes) its colours
// 32 to 63 are 0 to 31 at half brightness. True colour comes as 24 planes (8 each of red, green,
// blue, lowest bit first), 32 (the same and 8 of alpha, dropped) or in hold-and-modify mode (6 or
// 8 planes), where a pixel either takes a colour of the palette or changes one component of the
// colour on its left.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "converter/readers/byte_order.h"
#include "converter/readers/byterun1.h"
#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

namespace brix {

namespace {

constexpr std::uint32_t ham_mode = 0x800;
constexpr std::uint32_t half_brite_mode = 0x80;
constexpr std::uint8_t has_mask_plane = 1;

struct Picture {
    bool planar = false;
    bool have_header = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t compression = 0;
    int planes = 8;
    int stored_planes = 8; // with the mask plane
    std::uint32_t mode = 0;
    std::uint8_t colours[768] = {}; // the CMAP as stored, 8 bits a component
    PixelBuffer pixels;             // palette pictures: allocated with the header

    // The stored bytes of one row of one plane (planar) or of the whole row (chunky).
    std::uint64_t plane_row_size() const {
        return planar ? (std::uint64_t{width} + 15) / 16 * 2 : width + (width & 1);
    }
    int stored_rows_per_row() const { return planar ? stored_planes : 1; }
    bool deep() const { return planes > 8; }
    bool ham() const { return !deep() && (mode & ham_mode); }
    bool true_colour() const { return deep() || ham(); }
    bool half_brite() const { return planes == 6 && !ham() && (mode & half_brite_mode); }
};

// The least number of BODY bytes that can give the picture's rows.
std::uint64_t least_body_size(const Picture& picture) {
    std::uint64_t row_size = picture.plane_row_size();
    std::uint64_t rows = std::uint64_t{picture.height} * picture.stored_rows_per_row();
    if (picture.compression == 0) return row_size * rows;
    return (row_size + 127) / 128 * 2 * rows; // runs of 128 from two bytes
}

bool good_planes(const Picture& picture) {
    if (!picture.planar) return picture.planes == 8;
    return (picture.planes >= 1 && picture.planes <= 8) || picture.planes == 24 ||
           picture.planes == 32;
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
    if (!good_planes(picture)) return lbm::bad_planes;
    picture.stored_planes = picture.planes + (bmhd[9] == has_mask_plane ? 1 : 0);
    picture.compression = bmhd[10];
    picture.pixels.reset(); // a second header replaces the first
    picture.have_header = false;
    std::uint64_t count = pixel_count(picture.width, picture.height);
    if (count == 0) return lbm::no_memory;
    // A file too short to hold the rows fails before anything is allocated for them.
    if (in.remaining() < least_body_size(picture)) return lbm::damaged;
    // True colour is allocated at the BODY, when the screen mode is known.
    if (!picture.deep()) {
        picture.pixels = allocate_pixels(count, false);
        if (!picture.pixels) return lbm::no_memory;
    }
    picture.have_header = true;
    return lbm::ok;
}

// The chunk's pad byte is read along with the colours, on purpose (it lands in the first
// component of the entry after the last colour). Colours past the 256th are passed over.
void read_cmap(ByteSource& in, std::uint64_t length, Picture& picture, std::uint8_t* palette) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, 768));
    std::size_t got = in.read(picture.colours, wanted);
    to_vga(picture.colours, got, palette);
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

// One row of stored planes: `plane_size` bytes for each, lowest plane first.
struct PlaneRow {
    const std::uint8_t* planes;
    std::size_t plane_size;
    std::size_t width;
};

// Bit p of each pixel's byte from plane `first` + p, for `count` planes (at most 8); the bytes go
// `stride` apart.
void gather(const PlaneRow& row, int first, int count, std::uint8_t* out, std::size_t stride) {
    const std::uint8_t* plane = row.planes + row.plane_size * static_cast<std::size_t>(first);
    for (std::size_t x = 0; x < row.width; x += 8) {
        // Eight pixels at a time: each plane byte spread to one bit in each of eight bytes.
        std::uint64_t eight = 0;
        for (int p = 0; p < count; ++p)
            eight |= spread_bits[plane[row.plane_size * static_cast<std::size_t>(p) + x / 8]] << p;
        const std::size_t n = std::min<std::size_t>(8, row.width - x);
        for (std::size_t i = 0; i < n; ++i)
            out[(x + i) * stride] = static_cast<std::uint8_t>(eight >> (8 * i));
    }
}

// Reads one stored row of `size` bytes, plain or ByteRun1.
bool read_stored_row(ByteSource& in, const Picture& picture, std::uint8_t* out, std::size_t size) {
    if (picture.compression != 0) return byterun1_unpack_row(in, out, size, size);
    return in.read_exact(out, size);
}

// Reads the BODY's rows of planes (the mask plane read past) and hands each to `take` with its
// place in the picture.
template <class Take>
bool read_plane_rows(ByteSource& in, const Picture& picture, Take take) {
    const std::size_t plane_size = static_cast<std::size_t>(picture.plane_row_size());
    std::vector<std::uint8_t> planes(plane_size * static_cast<std::size_t>(picture.stored_planes));
    const PlaneRow row{planes.data(), plane_size, picture.width};
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (int p = 0; p < picture.stored_planes; ++p)
            if (!read_stored_row(in, picture, planes.data() + plane_size * p, plane_size))
                return false;
        take(row, std::size_t{y});
    }
    return true;
}

bool read_chunky_body(ByteSource& in, const Picture& picture) {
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

bool read_palette_body(ByteSource& in, const Picture& picture) {
    if (!picture.planar) return read_chunky_body(in, picture);
    std::uint8_t* pixels = picture.pixels.get();
    return read_plane_rows(in, picture, [&](const PlaneRow& row, std::size_t y) {
        gather(row, 0, picture.planes, pixels + y * row.width, 1);
    });
}

// Hold and modify: the two highest planes say what a pixel does with the others' value. 0 takes
// that colour of the palette; 1, 2 and 3 put it into the top bits of the blue, red or green of the
// colour on the left, whose lower bits stay. The left edge starts from colour 0, the border.
void hold_and_modify(const std::uint8_t* indices, std::size_t width, int planes,
                     const std::uint8_t* colours, std::uint8_t* rgb) {
    const int value_bits = planes - 2;
    const unsigned value_mask = (1u << value_bits) - 1;
    const unsigned kept_mask = (1u << (8 - value_bits)) - 1;
    constexpr int component_changed[4] = {-1, 2, 0, 1};
    std::uint8_t colour[3] = {colours[0], colours[1], colours[2]};
    for (std::size_t x = 0; x < width; ++x, rgb += 3) {
        const unsigned control = indices[x] >> value_bits;
        const unsigned value = indices[x] & value_mask;
        if (control == 0) {
            std::memcpy(colour, colours + 3 * value, 3);
        } else {
            std::uint8_t& c = colour[component_changed[control]];
            c = static_cast<std::uint8_t>(value << (8 - value_bits) | (c & kept_mask));
        }
        std::memcpy(rgb, colour, 3);
    }
}

bool read_true_colour_body(ByteSource& in, const Picture& picture, std::uint8_t* rgb) {
    const std::size_t line = std::size_t{picture.width} * 3;
    if (picture.ham()) {
        std::vector<std::uint8_t> indices(picture.width);
        return read_plane_rows(in, picture, [&](const PlaneRow& row, std::size_t y) {
            gather(row, 0, picture.planes, indices.data(), 1);
            hold_and_modify(indices.data(), row.width, picture.planes, picture.colours,
                            rgb + y * line);
        });
    }
    return read_plane_rows(in, picture, [&](const PlaneRow& row, std::size_t y) {
        for (int c = 0; c < 3; ++c) gather(row, 8 * c, 8, rgb + y * line + c, 3);
    });
}

// The chunks up to the BODY; `body` reads that and gives the result.
template <class Body>
int read_form(ByteSource& in, Picture& picture, std::uint8_t* palette, std::int32_t* width,
              std::int32_t* height, Body body) {
    std::uint8_t form[12];
    if (!in.read_exact(form, sizeof form) || std::memcmp(form, "FORM", 4) != 0)
        return lbm::not_form;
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
            read_cmap(in, length, picture, palette);
        } else if (std::memcmp(chunk, "CAMG", 4) == 0 && picture.planar && length >= 4) {
            std::uint8_t mode[4];
            if (!in.read_exact(mode, sizeof mode)) return lbm::damaged;
            picture.mode = be32(mode);
            in.skip(length - 4);
        } else if (std::memcmp(chunk, "BODY", 4) == 0) {
            if (!picture.have_header) return lbm::damaged;
            // Hold and modify is known for 6 and 8 planes only.
            if (picture.ham() && picture.planes != 6 && picture.planes != 8)
                return lbm::screen_mode;
            return body();
        } else {
            in.skip(length);
        }
    }
}

} // namespace

int decode_lbm(ByteSource& in, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
               std::int32_t* height) {
    Picture picture;
    return read_form(in, picture, palette, width, height, [&] {
        if (picture.true_colour()) return lbm::true_colour;
        if (!read_palette_body(in, picture)) return lbm::damaged;
        if (picture.half_brite())
            for (std::size_t i = 0; i < 96; ++i)
                palette[96 + i] = static_cast<std::uint8_t>(palette[i] >> 1);
        *pixels = picture.pixels.release();
        return lbm::ok;
    });
}

int decode_lbm_rgb(ByteSource& in, RgbPicture& out) {
    Picture picture;
    std::uint8_t palette[768];
    std::int32_t width = 0, height = 0;
    return read_form(in, picture, palette, &width, &height, [&] {
        if (!picture.true_colour()) return lbm::palette_picture;
        picture.pixels.reset();
        PixelBuffer rgb = allocate_pixels(pixel_count(picture.width, picture.height) * 3, false);
        if (!rgb) return lbm::no_memory;
        if (!read_true_colour_body(in, picture, rgb.get())) return lbm::damaged;
        out.rgb = std::move(rgb);
        out.width = width;
        out.height = height;
        return lbm::ok;
    });
}

int read_lbm(const char* name, std::uint8_t** pixels, std::uint8_t* palette, std::int32_t* width,
             std::int32_t* height) {
    return open_and_decode(decode_lbm, name, pixels, palette, width, height);
}

} // namespace brix
