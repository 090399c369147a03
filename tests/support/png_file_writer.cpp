// A PNG writer of our own, on zlib: every colour type and bit depth, Adam7 interlace, no row
// filters (each row starts with filter byte 0), the image data cut into IDAT chunks of a given
// size.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "support/image_files.h"

namespace testing_support {

namespace {

void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

int channels(int colour_type) {
    switch (colour_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// The rows of the pixels whose columns and rows the step and start pick, packed at the bit
// depth, each after a filter byte 0.
void pack_rows(const PngImage& image, int x0, int dx, int y0, int dy, Bytes& out) {
    const int n = channels(image.colour_type);
    for (int y = y0; y < image.height; y += dy) {
        if (x0 >= image.width) return; // an empty pass has no rows at all
        out.push_back(0);
        std::uint32_t bits = 0;
        int count = 0;
        for (int x = x0; x < image.width; x += dx) {
            for (int c = 0; c < n; ++c) {
                std::uint16_t v =
                    image.samples[(static_cast<std::size_t>(y) * image.width + x) * n + c];
                if (image.bit_depth == 16) {
                    out.push_back(static_cast<std::uint8_t>(v >> 8));
                    out.push_back(static_cast<std::uint8_t>(v));
                    continue;
                }
                bits = bits << image.bit_depth | v;
                count += image.bit_depth;
                if (count == 8) {
                    out.push_back(static_cast<std::uint8_t>(bits));
                    bits = 0;
                    count = 0;
                }
            }
        }
        if (count > 0) out.push_back(static_cast<std::uint8_t>(bits << (8 - count)));
    }
}

} // namespace

Bytes write_png(const PngImage& image, const PngOptions& options) {
    Bytes raw;
    if (options.interlaced) {
        static constexpr int x0[7] = {0, 4, 0, 2, 0, 1, 0}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
        static constexpr int y0[7] = {0, 0, 4, 0, 2, 0, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int pass = 0; pass < 7; ++pass)
            pack_rows(image, x0[pass], dx[pass], y0[pass], dy[pass], raw);
    } else {
        pack_rows(image, 0, 1, 0, 1, raw);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  options.level) != Z_OK)
        throw std::runtime_error("zlib");
    packed.resize(packed_size);

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(image.width));
    put32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {static_cast<std::uint8_t>(image.bit_depth),
                                 static_cast<std::uint8_t>(image.colour_type), 0, 0,
                                 static_cast<std::uint8_t>(options.interlaced ? 1 : 0)});
    chunk(out, "IHDR", header);
    if (!image.palette.empty()) chunk(out, "PLTE", image.palette);
    if (!image.transparency.empty()) chunk(out, "tRNS", image.transparency);
    for (std::size_t at = 0; at < packed.size(); at += options.idat_size)
        chunk(out, "IDAT",
              Bytes(packed.begin() + static_cast<long>(at),
                    packed.begin() +
                        static_cast<long>(std::min(packed.size(), at + options.idat_size))));
    chunk(out, "IEND", {});
    return out;
}

PngImage png_of(const Picture& picture, int bit_depth) {
    PngImage image{picture.width, picture.height, 3, bit_depth, {}, picture.colours, {}};
    image.samples.assign(picture.pixels.begin(), picture.pixels.end());
    return image;
}

PngImage png_rgb(int width, int height, const Bytes& rgb) {
    PngImage image{width, height, 2, 8, {}, {}, {}};
    image.samples.assign(rgb.begin(), rgb.end());
    return image;
}

Bytes colour_picture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    Bytes rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double hue = 6.2831853 * x / width, light = 1.0 - 0.8 * y / height;
            for (int c = 0; c < 3; ++c) {
                double v = light * (0.5 + 0.5 * std::sin(hue + 2.0944 * c)) * 255 +
                           static_cast<int>(random() % 9) - 4;
                rgb.push_back(static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)));
            }
        }
    }
    return rgb;
}

Bytes scene_picture(int width, int height) {
    Bytes rgb;
    auto mix = [](double a, double b, double t) { return a + (b - a) * std::clamp(t, 0.0, 1.0); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double u = double(x) / width, v = double(y) / height;
            // Sky from deep blue to orange at the horizon (v = 0.6).
            double t = v / 0.6;
            double r = mix(30, 250, t * t), g = mix(40, 150, t * t), b = mix(110, 90, t);
            double sun = std::hypot(u - 0.65, (v - 0.45) * height / width);
            if (sun < 0.08) {
                r = 255;
                g = mix(250, 200, sun / 0.08);
                b = mix(210, 120, sun / 0.08);
            } else if (sun < 0.2) {
                double glow = 1 - (sun - 0.08) / 0.12;
                r = mix(r, 255, glow * 0.6);
                g = mix(g, 200, glow * 0.5);
            }
            double far_hill = 0.55 - 0.06 * std::sin(u * 9 + 1) - 0.03 * std::sin(u * 23);
            double near_hill = 0.68 - 0.08 * std::sin(u * 5 + 2) - 0.02 * std::sin(u * 31);
            if (v > far_hill) {
                r = mix(90, 60, (v - far_hill) * 5);
                g = mix(70, 50, (v - far_hill) * 5);
                b = mix(110, 90, (v - far_hill) * 5);
            }
            if (v > near_hill) {
                r = mix(40, 20, (v - near_hill) * 4);
                g = mix(70, 40, (v - near_hill) * 4);
                b = mix(40, 30, (v - near_hill) * 4);
            }
            if (v > 0.8) { // water mirrors the sky, darker, with ripples
                double w = 0.5 + 0.5 * std::sin(v * 180 + std::sin(u * 40) * 2);
                r = mix(20, 200, (1 - (v - 0.8) * 5) * 0.5 * w);
                g = mix(30, 120, (1 - (v - 0.8) * 5) * 0.4 * w);
                b = mix(70, 120, 0.5);
            }
            for (double c : {r, g, b})
                rgb.push_back(static_cast<std::uint8_t>(std::clamp(c, 0.0, 255.0)));
        }
    }
    return rgb;
}

Bytes cube_palette() {
    static constexpr std::uint8_t text[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
        {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    Bytes pal;
    for (const auto& c : text) pal.insert(pal.end(), c, c + 3);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                pal.insert(pal.end(), {static_cast<std::uint8_t>(r * 63 / 5),
                                       static_cast<std::uint8_t>(g * 63 / 5),
                                       static_cast<std::uint8_t>(b * 63 / 5)});
    for (int i = 0; pal.size() < 768; ++i) {
        auto v = static_cast<std::uint8_t>(i * 63 / 23);
        pal.insert(pal.end(), {v, v, v});
    }
    return pal;
}

} // namespace testing_support
