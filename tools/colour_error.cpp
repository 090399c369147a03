// How far a picture's colours are from an original's: the mean CIEDE2000 difference per pixel
// and the PSNR over the red, green and blue components. Both pictures are PNG of the same size
// (any kind brix reads). With --vga the second picture is first shown as a VGA would show it:
// each component cut to its top 6 bits and spread back over 0 to 255.
// Usage: colour_error [--vga] original.png other.png
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "converter/colour/ciede2000.h"
#include "converter/colour/oklab.h"
#include "converter/readers/readers.h"
#include "converter/readers/rgb_picture.h"

namespace {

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
        sum += brix::ciede2000(brix::cielab_from_srgb(p[0], p[1], p[2]),
                               brix::cielab_from_srgb(q[0], q[1], q[2]));
        for (int c = 0; c < 3; ++c) squares += std::pow(double(p[c]) - q[c], 2);
    }
    double mse = squares / (3.0 * count);
    std::printf("%.3f %.2f\n", sum / count, mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse));
    return 0;
}
