#include "converter/image.h"

#include <cstdlib>

#include "converter/readers/readers.h"

namespace brix {

namespace {
void release(Image& image) {
    std::free(image.pixels);
    image.pixels = nullptr;
    image.width = 0;
    image.height = 0;
}
} // namespace

int load_gif(const char* name, Image& image) {
    return read_gif(name, &image.pixels, image.palette, &image.width, &image.height);
}
int load_lbm(const char* name, Image& image) {
    return read_lbm(name, &image.pixels, image.palette, &image.width, &image.height);
}
int load_pcx(const char* name, Image& image) {
    return read_pcx(name, &image.pixels, image.palette, &image.width, &image.height);
}

void free_gif(Image& image) {
    release(image);
}
void free_lbm(Image& image) {
    release(image);
}
void free_pcx(Image& image) {
    release(image);
}

} // namespace brix
