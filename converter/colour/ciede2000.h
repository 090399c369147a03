// CIEDE2000: the colour difference the CIE defined in 2001 to follow what people judge, on CIE
// L*a*b* colours (D65 white, as sRGB screens show them). A difference of about 1 is just seen.
#pragma once

#include <cstdint>

namespace brix {

struct Cielab {
    double l = 0, a = 0, b = 0;
};

Cielab cielab_from_srgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The difference as the CIE defines it (kL = kC = kH = 1), in double precision: the measure.
double ciede2000(const Cielab& p, const Cielab& q);

// The same for choosing among colours many times a picture: a colour's parts that do not depend
// on the colour it is compared with are worked out once, and the comparison gives the square of
// the difference in single precision (within a few parts in 10^5 of `ciede2000` squared).
struct Ciede2000Colour {
    float l = 0, a = 0, b = 0;
    float chroma = 0; // of a and b as they are
};
Ciede2000Colour ciede2000_colour(const Cielab& colour);
// An 8-bit sRGB colour's, worked out in single precision throughout; and the same from linear
// light (which may lie outside 0 to 1).
Ciede2000Colour ciede2000_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
Ciede2000Colour ciede2000_colour_of_linear(float red, float green, float blue);
// Four 8-bit sRGB colours at once, each exactly what the one-colour form gives.
void ciede2000_colour(const std::uint8_t* const rgb[4], Ciede2000Colour out[4]);
float ciede2000_squared(const Ciede2000Colour& p, const Ciede2000Colour& q);
// The same for four pairs at once: `out[i]` is exactly what ciede2000_squared(*p[i], *q[i])
// gives.
void ciede2000_squared(const Ciede2000Colour* const p[4], const Ciede2000Colour* const q[4],
                       float out[4]);

} // namespace brix
