#include "converter/colour/ciede2000.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "converter/colour/lanes.h"
#include "converter/colour/oklab.h"

namespace brix {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double twenty_five_to_7 = 6103515625.0; // 25^7

std::array<double, 256> make_linear_table() {
    std::array<double, 256> table{};
    for (int i = 0; i < 256; ++i) {
        double c = i / 255.0;
        table[static_cast<std::size_t>(i)] =
            c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return table;
}
const std::array<double, 256> linear = make_linear_table();

double degrees(double radians) {
    return radians * (180 / pi);
}
double radians(double degrees) {
    return degrees * (pi / 180);
}

// The hue angle in degrees, 0 to 360; 0 for a colour without chroma.
double hue_of(double b, double a) {
    if (a == 0 && b == 0) return 0;
    double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
}

// The mean of two hues (degrees) of coloured colours, halfway along the shorter way round.
double mean_hue(double h1, double h2) {
    if (std::abs(h1 - h2) <= 180) return (h1 + h2) / 2;
    return h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
}

// The weight of chroma against hue that both formulas share: 0 for greys, towards 1 for strong
// colours.
template <class Real>
Real chroma_weight(Real mean_chroma) {
    Real c2 = mean_chroma * mean_chroma;
    Real c7 = c2 * c2 * c2 * mean_chroma;
    return std::sqrt(c7 / (c7 + static_cast<Real>(twenty_five_to_7)));
}

// The turn of the blue hues, -sin(2 x 30 exp(-((h - 275) / 25)^2) degrees), as a function of
// sin(h - 275) for hues within 90 degrees of 275 (beyond, the turn is below 1e-4 degrees):
// a table, read between its points, to well within 1e-4.
class BlueTurn {
public:
    BlueTurn() {
        for (int i = 0; i <= steps; ++i) {
            double angle = std::asin(2.0 * i / steps - 1) * (180 / pi);
            double turn = 30 * std::exp(-(angle / 25) * (angle / 25));
            table_[static_cast<std::size_t>(i)] = static_cast<float>(-std::sin(radians(2 * turn)));
        }
    }
    float operator()(float sine) const {
        float at = (std::clamp(sine, -1.0f, 1.0f) + 1) * (steps / 2.0f);
        int i = std::min(static_cast<int>(at), steps - 1);
        float part = at - static_cast<float>(i);
        const float* t = table_.data() + i;
        return t[0] + (t[1] - t[0]) * part;
    }

private:
    static constexpr int steps = 1024;
    std::array<float, steps + 1> table_{};
};
const BlueTurn blue_turn;

} // namespace

Cielab cielab_from_srgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    double r = linear[red], g = linear[green], b = linear[blue];
    // sRGB to XYZ, relative to the D65 white.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    // A grey has no hue: rounding in the sums above must not give it one at random.
    if (red == green && green == blue) return {116 * f(y) - 16, 0, 0};
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double ciede2000(const Cielab& p, const Cielab& q) {
    double g = 0.5 * (1 - chroma_weight((std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
    double h1 = hue_of(p.b, a1), h2 = hue_of(q.b, a2);
    bool both_coloured = c1 * c2 != 0;

    double dl = q.l - p.l, dc = c2 - c1;
    double dh = 0;
    if (both_coloured) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    double d_hue = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));

    double l_mean = (p.l + q.l) / 2, c_mean = (c1 + c2) / 2;
    // A colour without chroma leaves the other's hue.
    double h_mean = both_coloured ? mean_hue(h1, h2) : h1 + h2;
    double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
               0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
    double turn = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
    double rt = -std::sin(radians(2 * turn)) * 2 * chroma_weight(c_mean);
    double l50 = (l_mean - 50) * (l_mean - 50);
    double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    double sc = 1 + 0.045 * c_mean, sh = 1 + 0.015 * c_mean * t;
    double x = dl / sl, y = dc / sc, z = d_hue / sh;
    return std::sqrt(x * x + y * y + z * z + rt * y * z);
}

Ciede2000Colour ciede2000_colour(const Cielab& colour) {
    return {static_cast<float>(colour.l), static_cast<float>(colour.a),
            static_cast<float>(colour.b), static_cast<float>(std::hypot(colour.a, colour.b))};
}

namespace {

// Linear light to CIE L*a*b* and chroma: one colour (T = float) or four (T = lanes::F4), the
// same steps.
template <class T>
std::array<T, 4> ciede2000_of_linear(T r, T g, T b) {
    using std::sqrt;
    const T x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) * (1 / 0.95047f);
    const T y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const T z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) * (1 / 1.08883f);
    auto f = [](T t) {
        return lanes::select(t > 216.0f / 24389, cube_root(t),
                             (24389.0f / 27 * t + 16.0f) / 116.0f);
    };
    const T fy = f(y);
    const T a = 500.0f * (f(x) - fy), bb = 200.0f * (fy - f(z));
    return {116.0f * fy - 16.0f, a, bb, sqrt(a * a + bb * bb)};
}

} // namespace

Ciede2000Colour ciede2000_colour_of_linear(float r, float g, float b) {
    const auto [l, a, bb, chroma] = ciede2000_of_linear(r, g, b);
    return {l, a, bb, chroma};
}

Ciede2000Colour ciede2000_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Ciede2000Colour c =
        ciede2000_colour_of_linear(linear_light(red), linear_light(green), linear_light(blue));
    // A grey has no hue: rounding in the sums must not give it one at random.
    if (red == green && green == blue) c.a = c.b = c.chroma = 0;
    return c;
}

void ciede2000_colour(const std::uint8_t* const rgb[4], Ciede2000Colour out[4]) {
    float part[4][4];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) part[c][i] = linear_light(rgb[i][c]);
    const auto lab =
        ciede2000_of_linear(lanes::load(part[0]), lanes::load(part[1]), lanes::load(part[2]));
    for (int c = 0; c < 4; ++c) lanes::store(part[c], lab[static_cast<std::size_t>(c)]);
    for (int i = 0; i < 4; ++i) {
        out[i] = {part[0][i], part[1][i], part[2][i], part[3][i]};
        if (rgb[i][0] == rgb[i][1] && rgb[i][1] == rgb[i][2])
            out[i].a = out[i].b = out[i].chroma = 0;
    }
}

// The same terms as `ciede2000`, reached without angles where a vector does: the hues as unit
// vectors, the hue difference from the distance between them, and the mean hue as the direction
// halfway between them.
float ciede2000_squared(const Ciede2000Colour& p, const Ciede2000Colour& q) {
    float g = 0.5f * (1 - chroma_weight(0.5f * (p.chroma + q.chroma)));
    float a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    float c1 = std::sqrt(a1 * a1 + p.b * p.b), c2 = std::sqrt(a2 * a2 + q.b * q.b);
    float dl = q.l - p.l, dc = c2 - c1;
    float d_hue = 0;
    // Directions of the two hues; a colour without chroma has none and leaves the other's.
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    if (c1 > 0) {
        const float inverse = 1 / c1;
        u1 = a1 * inverse, v1 = p.b * inverse;
    }
    if (c2 > 0) {
        const float inverse = 1 / c2;
        u2 = a2 * inverse, v2 = q.b * inverse;
    }
    if (c1 > 0 && c2 > 0) {
        // 2 sin(half the hue angle) is the distance between the unit vectors.
        float du = u2 - u1, dv = v2 - v1;
        d_hue = std::sqrt(c1 * c2 * (du * du + dv * dv));
        if (u1 * v2 - v1 * u2 < 0) d_hue = -d_hue;
    }
    float cos_h = u1 + u2, sin_h = v1 + v2;
    float length = std::sqrt(cos_h * cos_h + sin_h * sin_h);
    if (length > 1e-6f) {
        const float inverse = 1 / length;
        cos_h *= inverse;
        sin_h *= inverse;
    } else if (c1 > 0 && c2 > 0) {
        // Opposite hues: the CIE's rule decides which of the two halfway directions.
        double h1 = hue_of(p.b, a1), h2 = hue_of(q.b, a2);
        double mean = radians(mean_hue(h1, h2));
        cos_h = static_cast<float>(std::cos(mean));
        sin_h = static_cast<float>(std::sin(mean));
    } else {
        cos_h = 1; // neither has a hue: 0 degrees
        sin_h = 0;
    }
    // 1 - 0.17 cos(h - 30) + 0.24 cos 2h + 0.32 cos(3h + 6) - 0.20 cos(4h - 63), h in degrees.
    float cos_2h = cos_h * cos_h - sin_h * sin_h, sin_2h = 2 * sin_h * cos_h;
    float cos_3h = cos_h * (4 * cos_h * cos_h - 3), sin_3h = sin_h * (3 - 4 * sin_h * sin_h);
    float cos_4h = cos_2h * cos_2h - sin_2h * sin_2h, sin_4h = 2 * sin_2h * cos_2h;
    float t = 1 - 0.17f * (0.8660254f * cos_h + 0.5f * sin_h) + 0.24f * cos_2h +
              0.32f * (0.9945219f * cos_3h - 0.1045285f * sin_3h) -
              0.20f * (0.4539905f * cos_4h + 0.8910065f * sin_4h);
    float c_mean = 0.5f * (c1 + c2);
    // The turn of the blue hues, from the hue's angle to 275 degrees; none for hues more than 90
    // degrees away.
    float along = 0.0871557f * cos_h - 0.9961947f * sin_h; // cos and sin of h - 275
    float across = 0.0871557f * sin_h + 0.9961947f * cos_h;
    float rt = along > 0 ? blue_turn(across) * 2 * chroma_weight(c_mean) : 0.0f;
    float l50 = 0.5f * (p.l + q.l) - 50;
    l50 *= l50;
    float sl = 1 + 0.015f * l50 / std::sqrt(20 + l50);
    float sc = 1 + 0.045f * c_mean, sh = 1 + 0.015f * c_mean * t;
    float x = dl / sl, y = dc / sc, z = d_hue / sh;
    return x * x + y * y + z * z + rt * y * z;
}

namespace {

lanes::F4 chroma_weight(lanes::F4 mean_chroma) {
    const lanes::F4 c2 = mean_chroma * mean_chroma;
    const lanes::F4 c7 = c2 * c2 * c2 * mean_chroma;
    return lanes::sqrt(c7 / (c7 + lanes::splat(static_cast<float>(twenty_five_to_7))));
}

} // namespace

// The one-colour form's steps in the same order, each on four lanes; its branches become choices
// between both sides, worked out in every lane. The rare pair of opposite hues is left to it.
void ciede2000_squared(const Ciede2000Colour* const p[4], const Ciede2000Colour* const q[4],
                       float out[4]) {
    using lanes::F4;
    using lanes::M4;
    using lanes::select;
    using lanes::splat;
    float part[8][4];
    for (int i = 0; i < 4; ++i) {
        part[0][i] = p[i]->l;
        part[1][i] = p[i]->a;
        part[2][i] = p[i]->b;
        part[3][i] = p[i]->chroma;
        part[4][i] = q[i]->l;
        part[5][i] = q[i]->a;
        part[6][i] = q[i]->b;
        part[7][i] = q[i]->chroma;
    }
    const F4 p_l = lanes::load(part[0]), p_a = lanes::load(part[1]), p_b = lanes::load(part[2]),
             p_chroma = lanes::load(part[3]);
    const F4 q_l = lanes::load(part[4]), q_a = lanes::load(part[5]), q_b = lanes::load(part[6]),
             q_chroma = lanes::load(part[7]);
    const F4 zero = splat(0.0f), one = splat(1.0f), two = splat(2.0f), half = splat(0.5f);

    const F4 g = half * (one - chroma_weight(half * (p_chroma + q_chroma)));
    const F4 a1 = (one + g) * p_a, a2 = (one + g) * q_a;
    const F4 c1 = lanes::sqrt(a1 * a1 + p_b * p_b), c2 = lanes::sqrt(a2 * a2 + q_b * q_b);
    const F4 dl = q_l - p_l, dc = c2 - c1;
    const M4 coloured1 = c1 > zero, coloured2 = c2 > zero, both = coloured1 & coloured2;
    const F4 inverse1 = one / c1, inverse2 = one / c2;
    const F4 u1 = select(coloured1, a1 * inverse1, zero),
             v1 = select(coloured1, p_b * inverse1, zero);
    const F4 u2 = select(coloured2, a2 * inverse2, zero),
             v2 = select(coloured2, q_b * inverse2, zero);
    const F4 du = u2 - u1, dv = v2 - v1;
    F4 d_hue = lanes::sqrt(c1 * c2 * (du * du + dv * dv));
    d_hue = select(u1 * v2 - v1 * u2 < zero, -d_hue, d_hue);
    d_hue = select(both, d_hue, zero);

    F4 cos_h = u1 + u2, sin_h = v1 + v2;
    const F4 length = lanes::sqrt(cos_h * cos_h + sin_h * sin_h);
    const M4 apart = length > splat(1e-6f);
    const F4 inverse = one / length;
    cos_h = select(apart, cos_h * inverse, one);
    sin_h = select(apart, sin_h * inverse, zero);
    const int opposite = lanes::bits(~apart & both);

    const F4 cos_2h = cos_h * cos_h - sin_h * sin_h, sin_2h = two * sin_h * cos_h;
    const F4 cos_3h = cos_h * (splat(4.0f) * cos_h * cos_h - splat(3.0f)),
             sin_3h = sin_h * (splat(3.0f) - splat(4.0f) * sin_h * sin_h);
    const F4 cos_4h = cos_2h * cos_2h - sin_2h * sin_2h, sin_4h = two * sin_2h * cos_2h;
    const F4 t = one - splat(0.17f) * (splat(0.8660254f) * cos_h + half * sin_h) +
                 splat(0.24f) * cos_2h +
                 splat(0.32f) * (splat(0.9945219f) * cos_3h - splat(0.1045285f) * sin_3h) -
                 splat(0.20f) * (splat(0.4539905f) * cos_4h + splat(0.8910065f) * sin_4h);
    const F4 c_mean = half * (c1 + c2);
    const F4 along = splat(0.0871557f) * cos_h - splat(0.9961947f) * sin_h;
    const F4 across = splat(0.0871557f) * sin_h + splat(0.9961947f) * cos_h;
    float across_of[4], turn_of[4];
    lanes::store(across_of, across);
    for (int i = 0; i < 4; ++i) turn_of[i] = blue_turn(across_of[i]);
    const F4 rt = select(along > zero, lanes::load(turn_of) * two * chroma_weight(c_mean), zero);
    F4 l50 = half * (p_l + q_l) - splat(50.0f);
    l50 = l50 * l50;
    const F4 sl = one + splat(0.015f) * l50 / lanes::sqrt(splat(20.0f) + l50);
    const F4 sc = one + splat(0.045f) * c_mean, sh = one + splat(0.015f) * c_mean * t;
    const F4 x = dl / sl, y = dc / sc, z = d_hue / sh;
    lanes::store(out, x * x + y * y + z * z + rt * y * z);
    for (int i = 0; i < 4; ++i)
        if (opposite >> i & 1) out[i] = ciede2000_squared(*p[i], *q[i]);
}

} // namespace brix
