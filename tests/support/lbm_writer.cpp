#include <cstring>
#include <functional>

#include "support/image_files.h"

namespace testing_support {

namespace {
void put32be(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}
} // namespace

Bytes iff_chunk(const char* id, const Bytes& data) {
    Bytes out(id, id + 4);
    put32be(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
    return out;
}

Bytes byterun1_encode(const Bytes& row) {
    Bytes out;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal stretch, up to where a run of three begins.
        std::size_t start = i;
        while (i < row.size() && i - start < 128) {
            if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
            ++i;
        }
        out.push_back(static_cast<std::uint8_t>(i - start - 1));
        out.insert(out.end(), row.begin() + static_cast<long>(start),
                   row.begin() + static_cast<long>(i));
    }
    return out;
}

namespace {

// A FORM of the given size whose pixels have the values `value` gives: bit planes of ILBM, bytes
// of PBM.
Bytes write_form(int width, int height, const std::function<std::uint32_t(int, int)>& value,
                 const Bytes* colours, const LbmOptions& options) {
    Bytes bmhd(20, 0);
    bmhd[0] = static_cast<std::uint8_t>(width >> 8);
    bmhd[1] = static_cast<std::uint8_t>(width);
    bmhd[2] = static_cast<std::uint8_t>(height >> 8);
    bmhd[3] = static_cast<std::uint8_t>(height);
    bmhd[8] = static_cast<std::uint8_t>(options.planes);
    bmhd[10] = options.compression;
    bmhd[14] = 10; // aspect
    bmhd[15] = 11;
    bmhd[16] = bmhd[0]; // page size
    bmhd[17] = bmhd[1];
    bmhd[18] = bmhd[2];
    bmhd[19] = bmhd[3];

    Bytes body;
    const bool planar = options.form_type == "ILBM";
    if (planar && options.mask_plane) bmhd[9] = 1;
    std::size_t plane_row = static_cast<std::size_t>((width + 15) / 16 * 2);
    for (int y = 0; planar && y < height; ++y) {
        for (int p = 0; p < options.planes + (options.mask_plane ? 1 : 0); ++p) {
            Bytes row(plane_row, 0);
            for (int x = 0; x < width; ++x) {
                // The mask plane marks every pixel as opaque.
                std::uint32_t bit = p < options.planes ? value(x, y) >> p & 1 : 1;
                row[static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(bit << (7 - x % 8));
            }
            if (options.compression) row = byterun1_encode(row);
            body.insert(body.end(), row.begin(), row.end());
        }
    }
    std::size_t stored = static_cast<std::size_t>(width + (width & 1));
    for (int y = 0; !planar && y < height; ++y) {
        Bytes row(stored, 0);
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(value(x, y));
        if (options.compression) row = byterun1_encode(row);
        body.insert(body.end(), row.begin(), row.end());
    }

    Bytes form;
    form.insert(form.end(), options.form_type.begin(), options.form_type.end());
    for (const Bytes& chunk :
         {iff_chunk("BMHD", bmhd), colours ? iff_chunk("CMAP", *colours) : Bytes{},
          options.camg >= 0 ? iff_chunk("CAMG", {static_cast<std::uint8_t>(options.camg >> 24),
                                                 static_cast<std::uint8_t>(options.camg >> 16),
                                                 static_cast<std::uint8_t>(options.camg >> 8),
                                                 static_cast<std::uint8_t>(options.camg)})
                            : Bytes{},
          options.chunks_before_body, iff_chunk("BODY", body), options.chunks_after_body})
        form.insert(form.end(), chunk.begin(), chunk.end());
    return iff_chunk("FORM", form);
}

} // namespace

Bytes write_lbm(const Picture& picture, const LbmOptions& options) {
    return write_form(
        picture.width, picture.height,
        [&](int x, int y) {
            return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
        },
        options.cmap ? &picture.colours : nullptr, options);
}

Bytes write_ilbm_rgb(int width, int height, const Bytes& rgb, const LbmOptions& options) {
    return write_form(
        width, height,
        [&](int x, int y) {
            const std::uint8_t* p = rgb.data() + 3 * static_cast<std::size_t>(y * width + x);
            // Alpha varies, so that a reader that took it for colour would show it.
            std::uint32_t alpha = static_cast<std::uint32_t>(x * 37 + y * 11) & 0xFF;
            return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                   alpha << 24;
        },
        nullptr, options);
}

} // namespace testing_support
