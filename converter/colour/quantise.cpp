#include "converter/colour/quantise.h"

#include <libimagequant.h>

#include <limits>

namespace brix {

namespace {

struct Rows {
    const std::uint8_t* rgb;
    std::size_t width;
};

void rgba_row(liq_color row_out[], int row, int width, void* user_info) {
    const auto* rows = static_cast<const Rows*>(user_info);
    const std::uint8_t* p = rows->rgb + static_cast<std::size_t>(row) * rows->width * 3;
    for (int x = 0; x < width; ++x, p += 3) row_out[x] = liq_color{p[0], p[1], p[2], 255};
}

} // namespace

int choose_colours(const std::uint8_t* rgb, std::size_t width, std::size_t height, int count,
                   std::uint8_t* colours) {
    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > largest || height > largest) return 0;
    liq_attr* attr = liq_attr_create();
    if (!attr) return 0;
    int chosen = 0;
    Rows rows{rgb, width};
    liq_image* image = nullptr;
    liq_result* result = nullptr;
    if (liq_set_max_colors(attr, count) == LIQ_OK && liq_set_min_posterization(attr, 2) == LIQ_OK &&
        (image = liq_image_create_custom(attr, rgba_row, &rows, static_cast<int>(width),
                                         static_cast<int>(height), 0.0)) != nullptr &&
        liq_image_quantize(image, attr, &result) == LIQ_OK) {
        const liq_palette* palette = liq_get_palette(result);
        for (unsigned i = 0; i < palette->count && static_cast<int>(i) < count; ++i) {
            colours[3 * i] = palette->entries[i].r;
            colours[3 * i + 1] = palette->entries[i].g;
            colours[3 * i + 2] = palette->entries[i].b;
            chosen = static_cast<int>(i) + 1;
        }
    }
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return chosen;
}

} // namespace brix
