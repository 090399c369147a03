// The colour difference brix chooses by: CIEDE2000 against the published reference pairs, the
// fast single-precision form against the double-precision one, and the forms that work on four
// colours at once against the one-colour forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "converter/colour/ciede2000.h"
#include "converter/colour/oklab.h"

namespace {

struct ReferencePair {
    brix::Cielab p, q;
    double difference;
};

// The test data of Sharma, Wu and Dalal, "The CIEDE2000 color-difference formula: implementation
// notes, supplementary test data, and mathematical observations" (Color Research and
// Application 30, 2005), table 1: they catch the hue that wraps round 0 degrees, the mean hue
// of opposite hues, colours without chroma and the turn of the blue hues.
const ReferencePair sharma[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

float fast(const brix::Cielab& p, const brix::Cielab& q) {
    return std::sqrt(brix::ciede2000_squared(brix::ciede2000_colour(p), brix::ciede2000_colour(q)));
}

TEST(Ciede2000, PublishedPairs) {
    for (std::size_t i = 0; i < std::size(sharma); ++i) {
        const ReferencePair& pair = sharma[i];
        // Published to four places; the formula is symmetric.
        EXPECT_NEAR(brix::ciede2000(pair.p, pair.q), pair.difference, 5e-5) << "pair " << i + 1;
        EXPECT_NEAR(brix::ciede2000(pair.q, pair.p), pair.difference, 5e-5) << "pair " << i + 1;
        EXPECT_NEAR(fast(pair.p, pair.q), pair.difference, 2e-4) << "pair " << i + 1;
        EXPECT_NEAR(fast(pair.q, pair.p), pair.difference, 2e-4) << "pair " << i + 1;
    }
}

TEST(Ciede2000, FastFormAgreesAcrossTheScreensColours) {
    // Colours of the screen, near and far apart, greys among them.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        auto component = [&] { return static_cast<std::uint8_t>(random()); };
        std::uint8_t c[6];
        for (auto& v : c) v = component();
        if (i % 5 == 0) c[1] = c[2] = c[0]; // a grey
        if (i % 3 == 0)                     // a near neighbour
            for (int k = 0; k < 3; ++k) c[3 + k] = static_cast<std::uint8_t>(c[k] ^ (random() & 7));
        brix::Cielab p = brix::cielab_from_srgb(c[0], c[1], c[2]);
        brix::Cielab q = brix::cielab_from_srgb(c[3], c[4], c[5]);
        double want = brix::ciede2000(p, q);
        // Closely for the near colours that a choice weighs; far apart, nearly opposite hues
        // leave the mean hue to a difference of two near vectors, a few digits less.
        ASSERT_NEAR(fast(p, q), want, want < 20 ? 1e-4 + 1e-4 * want : 5e-4 * want)
            << int(c[0]) << ' ' << int(c[1]) << ' ' << int(c[2]) << " / " << int(c[3]) << ' '
            << int(c[4]) << ' ' << int(c[5]);
    }
}

TEST(Ciede2000, ScreenColoursInCielab) {
    struct Case {
        std::uint8_t r, g, b;
        brix::Cielab lab;
    };
    // White is the reference white; the primaries as the sRGB standard's colorimetry gives them.
    const Case cases[] = {
        {255, 255, 255, {100, 0, 0}},         {0, 0, 0, {0, 0, 0}},
        {255, 0, 0, {53.24, 80.09, 67.20}},   {0, 255, 0, {87.73, -86.18, 83.18}},
        {0, 0, 255, {32.30, 79.19, -107.86}},
    };
    for (const Case& c : cases) {
        brix::Cielab lab = brix::cielab_from_srgb(c.r, c.g, c.b);
        EXPECT_NEAR(lab.l, c.lab.l, 0.02) << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
        EXPECT_NEAR(lab.a, c.lab.a, 0.05) << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
        EXPECT_NEAR(lab.b, c.lab.b, 0.05) << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
    }
    // Greys have no chroma, so no hue either (CIEDE2000 treats those apart).
    for (int v = 0; v < 256; v += 17) {
        brix::Cielab grey =
            brix::cielab_from_srgb(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                                   static_cast<std::uint8_t>(v));
        EXPECT_EQ(grey.a, 0) << v;
        EXPECT_EQ(grey.b, 0) << v;
    }
}

} // namespace

namespace {

bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(Ciede2000, FourAtOnceGiveWhatOneAtATimeGives) {
    // Bit for bit, or a picture could come out otherwise than one entry at a time would map it:
    // near and far colours of the screen, greys (no hue), a colour against itself, opposite
    // hues (the mean hue's special case), the published pairs, and colours beyond the screen's.
    std::mt19937 random(8);
    std::vector<brix::Ciede2000Colour> colours;
    for (const ReferencePair& pair : sharma) {
        colours.push_back(brix::ciede2000_colour(pair.p));
        colours.push_back(brix::ciede2000_colour(pair.q));
    }
    for (int i = 0; i < 4000; ++i) {
        std::uint8_t c[3];
        for (auto& v : c) v = static_cast<std::uint8_t>(random());
        if (i % 6 == 0) c[1] = c[2] = c[0];
        const brix::Ciede2000Colour colour = brix::ciede2000_colour(c[0], c[1], c[2]);
        colours.push_back(colour);
        if (i % 4 == 0) // the opposite hue, as light
            colours.push_back(brix::ciede2000_colour(brix::Cielab{colour.l, -colour.a, -colour.b}));
        if (i % 9 == 0) {
            std::uniform_real_distribution<float> beyond(-0.3f, 1.3f);
            colours.push_back(
                brix::ciede2000_colour_of_linear(beyond(random), beyond(random), beyond(random)));
        }
    }
    const std::size_t n = colours.size();
    for (int round = 0; round < 200000; ++round) {
        const brix::Ciede2000Colour* p[4];
        const brix::Ciede2000Colour* q[4];
        for (int i = 0; i < 4; ++i) {
            const std::size_t a = random() % n;
            // Often a pair of neighbours in the list: a colour and its opposite, or itself.
            const std::size_t b =
                round % 3 == 0 ? std::min(a + (random() & 1), n - 1) : random() % n;
            p[i] = &colours[a];
            q[i] = &colours[b];
        }
        float four[4];
        brix::ciede2000_squared(p, q, four);
        for (int i = 0; i < 4; ++i) {
            const float one = brix::ciede2000_squared(*p[i], *q[i]);
            ASSERT_TRUE(same_bits(four[i], one))
                << "round " << round << " lane " << i << ": " << four[i] << " against " << one
                << " for " << p[i]->l << ' ' << p[i]->a << ' ' << p[i]->b << " / " << q[i]->l << ' '
                << q[i]->a << ' ' << q[i]->b;
        }
    }
}

TEST(Ciede2000, ScreenColoursFourAtOnceAsOneAtATime) {
    // Every colour of a lattice through the whole cube (both ends of every component on it, so
    // black, white and the greys too), in CIE L*a*b* and Oklab, bit for bit.
    std::vector<std::uint8_t> steps;
    for (int v = 0; v < 256; v += 5) steps.push_back(static_cast<std::uint8_t>(v));
    for (int v : {1, 2, 3, 4, 254, 255}) steps.push_back(static_cast<std::uint8_t>(v));
    std::vector<std::array<std::uint8_t, 3>> all;
    for (auto r : steps)
        for (auto g : steps)
            for (auto b : steps) all.push_back({r, g, b});
    for (std::size_t from = 0; from + 4 <= all.size(); from += 4) {
        const std::uint8_t* four[4];
        for (int i = 0; i < 4; ++i) four[i] = all[from + static_cast<std::size_t>(i)].data();
        brix::Ciede2000Colour seen[4];
        brix::Lab oklab[4];
        brix::ciede2000_colour(four, seen);
        brix::oklab_from_srgb(four, oklab);
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t* c = four[i];
            const brix::Ciede2000Colour one = brix::ciede2000_colour(c[0], c[1], c[2]);
            const brix::Lab lab = brix::oklab_from_srgb(c[0], c[1], c[2]);
            ASSERT_TRUE(same_bits(seen[i].l, one.l) && same_bits(seen[i].a, one.a) &&
                        same_bits(seen[i].b, one.b) && same_bits(seen[i].chroma, one.chroma))
                << int(c[0]) << ' ' << int(c[1]) << ' ' << int(c[2]);
            ASSERT_TRUE(same_bits(oklab[i].l, lab.l) && same_bits(oklab[i].a, lab.a) &&
                        same_bits(oklab[i].b, lab.b))
                << int(c[0]) << ' ' << int(c[1]) << ' ' << int(c[2]);
        }
    }
}

TEST(Ciede2000, CubeRootsFourAtOnceAsOneAtATime) {
    // Across [0, 1] and a little beyond, the smallest numbers, and what has no root here.
    std::vector<float> values{0.0f, -0.0f, -1.0f, 1.0f, 1e-38f, 1e-44f, 216.0f / 24389, 1.2f};
    std::mt19937 random(9);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 100000; ++i)
        values.push_back(i % 2 ? unit(random) : std::pow(unit(random), 8.0f));
    for (std::size_t from = 0; from + 4 <= values.size(); from += 4) {
        float four[4];
        brix::lanes::store(four, brix::cube_root(brix::lanes::load(values.data() + from)));
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(
                same_bits(four[i], brix::cube_root(values[from + static_cast<std::size_t>(i)])))
                << values[from + static_cast<std::size_t>(i)];
    }
}
