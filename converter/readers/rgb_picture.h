// A true-colour picture as the readers deliver it when asked for one: three bytes per pixel,
// red, green, blue, rows top down. It becomes a palette picture only through the colour
// reduction the user asks for.
#pragma once

#include <cstdint>

#include "converter/readers/pixel_buffer.h"

namespace brix {

struct RgbPicture {
    PixelBuffer rgb;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

} // namespace brix
