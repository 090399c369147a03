#include "support/image_files.h"

namespace testing_support {

Bytes pcx_rle_encode(const Bytes& data) {
    Bytes out;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 63 && data[i + run] == data[i]) ++run;
        if (run > 1 || data[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 + run));
        out.push_back(data[i]);
        i += run;
    }
    return out;
}

Bytes write_pcx(const Picture& picture, const PcxOptions& options) {
    Bytes out(128, 0);
    out[0] = 10; // manufacturer
    out[1] = 5;  // version
    out[2] = 1;  // run-length encoded
    out[3] = static_cast<std::uint8_t>(options.bits_per_pixel);
    auto put16 = [&](std::size_t at, int value) {
        out[at] = static_cast<std::uint8_t>(value);
        out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put16(4, options.xmin);
    put16(6, options.ymin);
    put16(8, options.xmin + picture.width - 1);
    put16(10, options.ymin + picture.height - 1);
    out[65] = static_cast<std::uint8_t>(options.planes);
    int line = options.bytes_per_line >= 0 ? options.bytes_per_line : (picture.width + 1) & ~1;
    put16(66, line);
    out[68] = 1; // colour palette
    for (int y = 0; y < picture.height; ++y) {
        Bytes scan(static_cast<std::size_t>(line), 0);
        for (int x = 0; x < picture.width && x < line; ++x)
            scan[static_cast<std::size_t>(x)] =
                picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
        Bytes coded = pcx_rle_encode(scan);
        out.insert(out.end(), coded.begin(), coded.end());
    }
    out.insert(out.end(), options.stray_before_palette.begin(), options.stray_before_palette.end());
    if (options.palette) {
        out.push_back(12);
        Bytes colours = picture.colours;
        colours.resize(768, 0);
        out.insert(out.end(), colours.begin(), colours.end());
    }
    return out;
}

} // namespace testing_support

namespace testing_support {

Bytes write_pcx_rgb(int width, int height, const Bytes& rgb) {
    Picture first_plane{width, height, Bytes(static_cast<std::size_t>(width * height)), {}};
    Bytes out = write_pcx(first_plane, {.planes = 3, .palette = false});
    out.resize(128);
    int line = (width + 1) & ~1;
    for (int y = 0; y < height; ++y) {
        Bytes scan;
        for (int c = 0; c < 3; ++c)
            for (int x = 0; x < line; ++x)
                scan.push_back(x < width ? rgb[3 * (static_cast<std::size_t>(y) * width + x) + c]
                                         : 0);
        Bytes coded = pcx_rle_encode(scan);
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

} // namespace testing_support
