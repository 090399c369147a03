// Colours as the eye compares them: 8-bit sRGB turned into the Oklab space, where the straight
// distance between two colours follows how different they look. The 6-bit VGA components are
// shown as 8-bit values the way a VGA's converter spreads them over the full range.
#pragma once

#include <array>
#include <cstdint>

#include "converter/colour/lanes.h"

namespace brix {

struct Lab {
    float l = 0, a = 0, b = 0;
};

Lab oklab_from_srgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// From linear-light red, green and blue, each 0 to 1.
Lab oklab_from_linear(float red, float green, float blue);

// The linear-light red, green and blue of an Oklab colour (outside 0 to 1 for colours no screen
// shows).
std::array<float, 3> linear_from_oklab(const Lab& colour);

// An 8-bit sRGB component as linear light, 0 to 1.
float linear_light(std::uint8_t component);
// The cube root of x in [0, 1], to within a bit or two of float precision, fast; and the same
// for four at once, each exactly what the one-at-a-time form gives.
float cube_root(float x);
lanes::F4 cube_root(lanes::F4 x);

// Four colours at once, each exactly what oklab_from_srgb gives.
void oklab_from_srgb(const std::uint8_t* const rgb[4], Lab out[4]);

inline float distance2(const Lab& p, const Lab& q) {
    float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// A VGA colour register value (0 to 63) as the 8-bit value it shows: 63 becomes 255.
inline std::uint8_t vga_to_8bit(std::uint8_t component) {
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

} // namespace brix
