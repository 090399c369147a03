#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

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

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brix-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const Bytes& contents) const {
    std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(contents.data()),
              static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

} // namespace testing_support
