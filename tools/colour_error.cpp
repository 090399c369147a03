// How far a picture's colours are from an original's: the mean CIEDE2000 difference per pixel
// and the PSNR over the red, green and blue components. Both pictures are PNG of the same size
// (any kind brix reads). With --vga the second picture is first shown as a VGA would show it:
// each component cut to its top 6 bits and spread back over 0 to 255.
// Usage: colour_error [--vga] original.png other.png
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/colour/oklab.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

namespace {

struct Cielab {
    double l, a, b;
};

double linear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Cielab cielab(const std::uint8_t* rgb) {
    double r = linear(rgb[0]), g = linear(rgb[1]), b = linear(rgb[2]);
    // sRGB to XYZ (D65), relative to the white point.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000, as the CIE defines it (kL = kC = kH = 1).
double ciede2000(const Cielab& p, const Cielab& q) {
    const double pi = 3.14159265358979323846;
    auto deg = [&](double r) { return r * 180 / pi; };
    auto rad = [&](double d) { return d * pi / 180; };
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    double c_mean = (c1 + c2) / 2;
    double g =
        0.5 * (1 - std::sqrt(std::pow(c_mean, 7) / (std::pow(c_mean, 7) + std::pow(25.0, 7))));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    double l_mean = (p.l + q.l) / 2, cp_mean = (c1p + c2p) / 2;
    double h_mean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) <= 180)
            h_mean /= 2;
        else
            h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(rad(h_mean - 30)) + 0.24 * std::cos(rad(2 * h_mean)) +
               0.32 * std::cos(rad(3 * h_mean + 6)) - 0.20 * std::cos(rad(4 * h_mean - 63));
    double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
    double rc = 2 * std::sqrt(std::pow(cp_mean, 7) / (std::pow(cp_mean, 7) + std::pow(25.0, 7)));
    double sl = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
    double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
    double rt = -std::sin(rad(2 * d_theta)) * rc;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dc / sc) * (dH / sh));
}

bool load(const char* name, brix::RgbPicture& picture) {
    auto in = brix::ByteSource::open_file(name);
    return in->is_open() && brix::decode_png_rgb(*in, picture) == 1;
}

} // namespace

int main(int argc, char** argv) {
    bool vga = argc == 4 && std::strcmp(argv[1], "--vga") == 0;
    if (argc != 3 + vga) {
        std::fprintf(stderr, "usage: %s [--vga] original.png other.png\n", argv[0]);
        return 2;
    }
    brix::RgbPicture original, other;
    if (!load(argv[1 + vga], original) || !load(argv[2 + vga], other) ||
        original.width != other.width || original.height != other.height) {
        std::fprintf(stderr, "cannot read both pictures, or their sizes differ\n");
        return 1;
    }
    std::size_t count = std::size_t(original.width) * std::size_t(original.height);
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* p = original.rgb.get() + 3 * i;
        std::uint8_t* q = other.rgb.get() + 3 * i;
        if (vga)
            for (int c = 0; c < 3; ++c)
                q[c] = brix::vga_to_8bit(static_cast<std::uint8_t>(q[c] >> 2));
        sum += ciede2000(cielab(p), cielab(q));
        for (int c = 0; c < 3; ++c) squares += std::pow(double(p[c]) - q[c], 2);
    }
    double mse = squares / (3.0 * count);
    std::printf("%.3f %.2f\n", sum / count, mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse));
    return 0;
}
