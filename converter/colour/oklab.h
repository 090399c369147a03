// Colours as the eye compares them: 8-bit sRGB turned into the Oklab space, where the straight
// distance between two colours follows how different they look. The 6-bit VGA components are
// shown as 8-bit values the way a VGA's converter spreads them over the full range.
#pragma once

#include <cstdint>

namespace brix {

struct Lab {
    float l = 0, a = 0, b = 0;
};

Lab oklab_from_srgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

inline float distance2(const Lab& p, const Lab& q) {
    float dl = p.l - q.l, da = p.a - q.a, db = p.b - q.b;
    return dl * dl + da * da + db * db;
}

// A VGA colour register value (0 to 63) as the 8-bit value it shows: 63 becomes 255.
inline std::uint8_t vga_to_8bit(std::uint8_t component) {
    return static_cast<std::uint8_t>((component * 255 + 31) / 63);
}

} // namespace brix
