#include "converter/colour/oklab.h"

#include <array>
#include <cmath>
#include <cstring>

namespace brix {

namespace {

std::array<float, 256> make_linear_table() {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        double c = i / 255.0;
        table[static_cast<std::size_t>(i)] =
            static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return table;
}
const std::array<float, 256> linear = make_linear_table();

} // namespace

float linear_light(std::uint8_t component) {
    return linear[component];
}

// The cube root of x in [0, 1]: a first guess from the float's exponent, then two Halley steps,
// which bring it to the last bit or two at a fraction of std::cbrt's time.
float cube_root(float x) {
    if (x <= 0) return 0;
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 709921077u;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    for (int i = 0; i < 2; ++i) {
        float y3 = y * y * y;
        y *= (y3 + 2.0f * x) / (2.0f * y3 + x);
    }
    return y;
}

lanes::F4 cube_root(lanes::F4 x) {
    using lanes::F4;
    const F4 two = lanes::splat(2.0f);
    F4 y = lanes::float_of(lanes::third(lanes::bits_of(x)) +
                           lanes::splat(static_cast<std::int32_t>(709921077)));
    for (int i = 0; i < 2; ++i) {
        const F4 y3 = y * y * y;
        y = y * ((y3 + two * x) / (two * y3 + x));
    }
    return lanes::select(x <= lanes::splat(0.0f), lanes::splat(0.0f), y);
}

namespace {

// Linear light to Oklab: one colour (T = float) or four (T = lanes::F4), the same steps.
template <class T>
std::array<T, 3> oklab_of_linear(T r, T g, T b) {
    const T l = cube_root(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const T m = cube_root(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const T s = cube_root(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

} // namespace

Lab oklab_from_linear(float r, float g, float b) {
    const auto [l, a, bb] = oklab_of_linear(r, g, b);
    return {l, a, bb};
}

Lab oklab_from_srgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return oklab_from_linear(linear[red], linear[green], linear[blue]);
}

void oklab_from_srgb(const std::uint8_t* const rgb[4], Lab out[4]) {
    float part[3][4];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) part[c][i] = linear[rgb[i][c]];
    const auto lab =
        oklab_of_linear(lanes::load(part[0]), lanes::load(part[1]), lanes::load(part[2]));
    for (int c = 0; c < 3; ++c) lanes::store(part[c], lab[static_cast<std::size_t>(c)]);
    for (int i = 0; i < 4; ++i) out[i] = {part[0][i], part[1][i], part[2][i]};
}

std::array<float, 3> linear_from_oklab(const Lab& colour) {
    float l = colour.l + 0.3963377774f * colour.a + 0.2158037573f * colour.b;
    float m = colour.l - 0.1055613458f * colour.a - 0.0638541728f * colour.b;
    float s = colour.l - 0.0894841775f * colour.a - 1.2914855480f * colour.b;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

} // namespace brix
