
#include <cstdlib>
#include <random>

#include "support/image_files.h"

namespace testing_support {

Picture noise_picture(int width, int height, std::uint32_t seed, int colours) {
    Picture picture{width, height, {}, {}};
    std::mt19937 random(seed);
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto& p : picture.pixels) p = static_cast<std::uint8_t>(random() % colours);
    picture.colours.resize(static_cast<std::size_t>(colours) * 3);
    for (auto& c : picture.colours) c = static_cast<std::uint8_t>(random());
    return picture;
}

Picture gradient_picture(int width, int height, int colours) {
    Picture picture{width, height, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(static_cast<std::uint8_t>((x + y) % colours));
    for (int i = 0; i < colours; ++i) {
        picture.colours.push_back(static_cast<std::uint8_t>(i));
        picture.colours.push_back(static_cast<std::uint8_t>(255 - i));
        picture.colours.push_back(static_cast<std::uint8_t>(i * 7));
    }
    return picture;
}

Bytes vga_palette(const Bytes& colours, std::uint8_t rest) {
    Bytes palette(768, rest);
    for (std::size_t i = 0; i < colours.size() && i < 768; ++i)
        palette[i] = static_cast<std::uint8_t>(colours[i] >> 2);
    return palette;
}

} // namespace testing_support
