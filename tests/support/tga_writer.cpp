#include <algorithm>

#include "support/image_files.h"

namespace testing_support {

Bytes write_tga(const Picture& picture, const TgaOptions& options) {
    std::size_t entries = picture.colours.size() / 3;
    Bytes out(18, 0);
    auto put16 = [&](std::size_t at, std::size_t value) {
        out[at] = static_cast<std::uint8_t>(value);
        out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    out[0] = static_cast<std::uint8_t>(options.id.size());
    out[1] = static_cast<std::uint8_t>(options.map_type);
    out[2] = static_cast<std::uint8_t>(options.image_type);
    put16(3, static_cast<std::size_t>(options.first_entry));
    put16(5, options.map_type == 1 ? entries : 0);
    out[7] = static_cast<std::uint8_t>(options.entry_bits);
    put16(12, static_cast<std::size_t>(picture.width));
    put16(14, static_cast<std::size_t>(picture.height));
    out[16] = static_cast<std::uint8_t>(options.pixel_depth);
    out[17] = options.descriptor;
    for (auto b : options.id) out.push_back(b);
    if (options.map_type == 1) {
        for (std::size_t i = 0; i < entries; ++i) {
            std::uint8_t r = picture.colours[3 * i], g = picture.colours[3 * i + 1],
                         b = picture.colours[3 * i + 2];
            if (options.entry_bits == 15 || options.entry_bits == 16) {
                int word = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                out.push_back(static_cast<std::uint8_t>(word));
                out.push_back(static_cast<std::uint8_t>(word >> 8));
            } else {
                out.push_back(b);
                out.push_back(g);
                out.push_back(r);
                if (options.entry_bits == 32) out.push_back(0xFF);
            }
        }
    }
    // File rows in the order the descriptor declares.
    int w = picture.width, h = picture.height;
    for (int r = 0; r < h; ++r) {
        int y = options.descriptor & 0x20 ? r : h - 1 - r;
        auto row = picture.pixels.begin() + y * w;
        for (int x = 0; x < w; ++x) out.push_back(row[options.descriptor & 0x10 ? w - 1 - x : x]);
    }
    return out;
}

} // namespace testing_support

namespace testing_support {

Bytes write_tga_rgb(int width, int height, const Bytes& rgb, int bits, std::uint8_t descriptor,
                    const Bytes& colour_map) {
    Bytes out(18, 0);
    const std::size_t entries = colour_map.size() / 3;
    if (entries != 0) {
        out[1] = 1;
        out[5] = static_cast<std::uint8_t>(entries);
        out[6] = static_cast<std::uint8_t>(entries >> 8);
        out[7] = 24;
    }
    out[2] = 2;
    out[12] = static_cast<std::uint8_t>(width);
    out[13] = static_cast<std::uint8_t>(width >> 8);
    out[14] = static_cast<std::uint8_t>(height);
    out[15] = static_cast<std::uint8_t>(height >> 8);
    out[16] = static_cast<std::uint8_t>(bits);
    out[17] = static_cast<std::uint8_t>(descriptor | (bits == 32 ? 8 : 0));
    for (std::size_t i = 0; i < entries; ++i)
        out.insert(out.end(), {colour_map[3 * i + 2], colour_map[3 * i + 1], colour_map[3 * i]});
    for (int r = 0; r < height; ++r) {
        int y = descriptor & 0x20 ? r : height - 1 - r;
        for (int n = 0; n < width; ++n) {
            int x = descriptor & 0x10 ? width - 1 - n : n;
            const std::uint8_t* p = rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
            out.insert(out.end(), {p[2], p[1], p[0]});
            if (bits == 32) out.push_back(0x80);
        }
    }
    return out;
}

} // namespace testing_support
