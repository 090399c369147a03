// Colour reduction: the nearest palette entry, the mapping of whole pictures with and without
// dithering, and the choice of colours for a true-colour picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "converter/colour/ciede2000.h"
#include "converter/colour/nearest.h"
#include "converter/colour/oklab.h"
#include "converter/colour/quantise.h"
#include "converter/colour/remap.h"
#include "converter/colour/seen_nearest.h"
#include "support/image_files.h"

namespace {

using testing_support::Bytes;

Bytes random_bytes(std::size_t count, std::mt19937& random) {
    Bytes out(count);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

TEST(Colour, OklabOfKnownColours) {
    // White has lightness 1 and no colour; black is 0; pure red's values are Oklab's own.
    brix::Lab white = brix::oklab_from_srgb(255, 255, 255);
    EXPECT_NEAR(white.l, 1.0f, 1e-4f);
    EXPECT_NEAR(white.a, 0.0f, 1e-4f);
    EXPECT_NEAR(white.b, 0.0f, 1e-4f);
    EXPECT_EQ(brix::oklab_from_srgb(0, 0, 0).l, 0.0f);
    brix::Lab red = brix::oklab_from_srgb(255, 0, 0);
    EXPECT_NEAR(red.l, 0.6279f, 1e-3f);
    EXPECT_NEAR(red.a, 0.2249f, 1e-3f);
    EXPECT_NEAR(red.b, 0.1258f, 1e-3f);
    EXPECT_EQ(brix::vga_to_8bit(63), 255);
    EXPECT_EQ(brix::vga_to_8bit(32), 130);
    EXPECT_EQ(brix::vga_to_8bit(0), 0);
}

TEST(Colour, NearestIsWhatASearchOfEveryEntryFinds) {
    std::mt19937 random(100);
    for (int round = 0; round < 40; ++round) {
        const int count = 1 + static_cast<int>(random() % 256);
        const int first = static_cast<int>(random() % static_cast<unsigned>(count));
        Bytes palette = random_bytes(static_cast<std::size_t>(count) * 3, random);
        // Repeated entries, and entries equally light, where ties decide.
        if (count > 8) {
            std::copy(palette.begin(), palette.begin() + 9, palette.end() - 9);
            palette[3] = palette[4] = palette[5] = 128;
        }
        brix::NearestColour nearest(palette.data(), count, first);
        std::vector<brix::Lab> labs;
        for (int i = 0; i < count; ++i)
            labs.push_back(
                brix::oklab_from_srgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        for (int probe = 0; probe < 2000; ++probe) {
            Bytes c = random_bytes(3, random);
            if (probe % 7 == 0) std::copy_n(palette.begin() + 3 * (probe % count), 3, c.begin());
            brix::Lab lab = brix::oklab_from_srgb(c[0], c[1], c[2]);
            ASSERT_EQ(nearest.find(lab), brix::nearest_by_search(labs, first, lab))
                << "round " << round << " probe " << probe;
        }
    }
}

TEST(Colour, KNearestIsWhatASearchOfEveryEntryFinds) {
    // In each space brix searches, the k nearest (in order, ties to the lower index) of colours
    // of the screen and of colours a little beyond its range.
    struct Space {
        const char* name;
        std::vector<brix::Point> (*points)(const std::uint8_t*, int);
        const brix::GridBounds& bounds;
    };
    const Space spaces[] = {{"Oklab", brix::oklab_points, brix::oklab_bounds},
                            {"CIELAB", brix::cielab_points, brix::cielab_bounds},
                            {"RGB", brix::rgb_points, brix::rgb_bounds}};
    std::mt19937 random(105);
    for (const Space& space : spaces) {
        for (int k : {1, 2, 4, brix::NearestPoints::most}) {
            const int count = 1 + static_cast<int>(random() % 256);
            const int first = static_cast<int>(random() % static_cast<unsigned>(count));
            Bytes palette = random_bytes(static_cast<std::size_t>(count) * 3, random);
            if (count > 8) std::copy(palette.begin(), palette.begin() + 9, palette.end() - 9);
            const std::vector<brix::Point> points = space.points(palette.data(), count);
            brix::NearestPoints nearest(points, first, space.bounds, k);
            for (int probe = 0; probe < 1000; ++probe) {
                Bytes c = random_bytes(3, random);
                brix::Point p = space.points(c.data(), 1)[0];
                if (probe % 5 == 0) // beyond the grid, as a dithered colour may be
                    for (int a = 0; a < 3; ++a)
                        p[a] += (space.bounds.high[a] - space.bounds.low[a]) * 0.2f;
                int found[brix::NearestPoints::most];
                const int n = nearest.find(p, found);
                ASSERT_EQ(std::vector<int>(found, found + n),
                          brix::nearest_k_by_search(points, first, p, k))
                    << space.name << " k " << k << " probe " << probe;
            }
        }
    }
}

TEST(Colour, TheEntryThatLooksNearestWhereRgbDistanceDisagrees) {
    // Worked by hand with the CIE's formula: the entry the plain RGB distance would pick, and
    // the one at the smaller CIEDE2000 difference, which is the one brix must take.
    struct Case {
        const char* what;
        std::uint8_t colour[3];
        Bytes palette; // entry 0 nearer in RGB, entry 1 nearer to the eye
        double rgb[2], seen[2];
    };
    const Case cases[] = {
        {"a grey stays grey",
         {128, 128, 128},
         {128, 128, 168, 100, 100, 100},
         {40.0, 48.5},
         {16.03, 11.07}},
        {"near black is black, not dark blue",
         {20, 20, 20},
         {20, 20, 52, 0, 0, 0},
         {32.0, 34.6},
         {16.73, 3.72}},
        {"a yellow keeps its lightness",
         {230, 230, 40},
         {200, 200, 40, 230, 230, 90},
         {42.4, 50.0},
         {7.29, 3.75}},
        {"near white is light grey, not cream",
         {250, 250, 250},
         {255, 255, 200, 215, 215, 215},
         {50.5, 60.6},
         {17.60, 7.55}},
        {"a green keeps its lightness",
         {0, 160, 0},
         {0, 120, 0, 40, 160, 40},
         {40.0, 56.6},
         {14.26, 2.44}},
    };
    for (const Case& c : cases) {
        const brix::Cielab colour = brix::cielab_from_srgb(c.colour[0], c.colour[1], c.colour[2]);
        for (int e = 0; e < 2; ++e) {
            const std::uint8_t* entry = c.palette.data() + 3 * e;
            double rgb =
                std::hypot(entry[0] - c.colour[0], entry[1] - c.colour[1], entry[2] - c.colour[2]);
            EXPECT_NEAR(rgb, c.rgb[e], 0.05) << c.what;
            EXPECT_NEAR(
                brix::ciede2000(colour, brix::cielab_from_srgb(entry[0], entry[1], entry[2])),
                c.seen[e], 0.005)
                << c.what;
        }
        brix::SeenNearest nearest(c.palette.data(), 2, 0);
        EXPECT_EQ(nearest.find(c.colour), 1) << c.what;
        std::uint8_t out = 9;
        brix::remap(c.colour, 1, 1, {c.palette.data(), 2, 0}, false, &out);
        EXPECT_EQ(out, 1) << c.what;
    }
}

TEST(Colour, NoColourLooksFurtherOffThanThePlainRgbChoice) {
    // Random palettes, as a game's may be: whatever entry brix takes is never further from the
    // colour to the eye than the entry nearest in RGB distance.
    std::mt19937 random(106);
    for (int round = 0; round < 10; ++round) {
        const int count = 2 + static_cast<int>(random() % 255);
        const int first = static_cast<int>(random() % 2);
        const Bytes palette = random_bytes(static_cast<std::size_t>(count) * 3, random);
        brix::SeenNearest nearest(palette.data(), count, first);
        const std::vector<brix::Point> rgb = brix::rgb_points(palette.data(), count);
        for (int probe = 0; probe < 1000; ++probe) {
            const Bytes c = random_bytes(3, random);
            int rgb_nearest = first; // the first of equally near ones
            for (int i = first; i < count; ++i)
                if (std::hypot(rgb[i][0] - c[0], rgb[i][1] - c[1], rgb[i][2] - c[2]) <
                    std::hypot(rgb[rgb_nearest][0] - c[0], rgb[rgb_nearest][1] - c[1],
                               rgb[rgb_nearest][2] - c[2]))
                    rgb_nearest = i;
            const int chosen = nearest.find(c.data());
            ASSERT_GE(chosen, first);
            auto seen = [&](int entry) {
                const std::uint8_t* e = palette.data() + 3 * entry;
                return brix::ciede2000(brix::cielab_from_srgb(c[0], c[1], c[2]),
                                       brix::cielab_from_srgb(e[0], e[1], e[2]));
            };
            ASSERT_LE(seen(chosen), seen(rgb_nearest) + 1e-3) << "round " << round;
        }
    }
}

TEST(Colour, EveryPixelGetsTheBestOfTheNearestEntriesInEachSpace) {
    // The choice as defined, by searching every entry: of the entry nearest in RGB, the two
    // nearest in Oklab and the two nearest in CIE L*a*b* (in that order), the one at the
    // smallest CIEDE2000 difference, the lower of equally near ones. The picture is large
    // enough to be shared out among threads and mixes new colours with colours met a pixel,
    // a row or thousands of pixels before, and with stretches of one colour, as photographs do.
    std::mt19937 random(107);
    const std::size_t w = 600, h = 300;
    for (int round = 0; round < 2; ++round) {
        const int first = round == 0 ? 0 : 5;
        Bytes palette = random_bytes(768, random);
        if (round == 1) std::copy(palette.begin(), palette.begin() + 30, palette.begin() + 300);
        std::vector<std::array<std::uint8_t, 3>> pool(3000);
        for (auto& c : pool)
            for (auto& v : c) v = static_cast<std::uint8_t>(random());
        for (int i = 0; i < 40; ++i) std::copy_n(palette.begin() + 3 * (i * 6), 3, pool[i].begin());
        Bytes rgb;
        for (std::size_t i = 0; i < w * h; ++i) {
            const unsigned kind = random() % 8;
            if (i > 0 && kind < 3) { // as the pixel before
                rgb.insert(rgb.end(), rgb.end() - 3, rgb.end());
            } else if (i >= w && kind == 3) { // as the pixel above
                rgb.insert(rgb.end(), rgb.end() - 3 * w, rgb.end() - 3 * w + 3);
            } else {
                const auto& c = pool[random() % pool.size()];
                rgb.insert(rgb.end(), c.begin(), c.end());
            }
        }
        Bytes out(w * h);
        brix::remap(rgb.data(), w, h, {palette.data(), 256, first}, false, out.data());

        const auto oklab = brix::oklab_points(palette.data(), 256);
        const auto cielab = brix::cielab_points(palette.data(), 256);
        const auto plain = brix::rgb_points(palette.data(), 256);
        std::vector<brix::Ciede2000Colour> seen;
        for (std::size_t i = 0; i < 256; ++i)
            seen.push_back(
                brix::ciede2000_colour(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        std::vector<int> chosen(1 << 24, -1);
        for (std::size_t i = 0; i < w * h; ++i) {
            const std::uint8_t* c = rgb.data() + 3 * i;
            int& want = chosen[c[0] << 16 | c[1] << 8 | c[2]];
            if (want < 0) {
                std::vector<int> candidates =
                    brix::nearest_k_by_search(plain, first, brix::rgb_points(c, 1)[0], 1);
                for (int e :
                     brix::nearest_k_by_search(oklab, first, brix::oklab_points(c, 1)[0], 2))
                    candidates.push_back(e);
                for (int e :
                     brix::nearest_k_by_search(cielab, first, brix::cielab_points(c, 1)[0], 2))
                    candidates.push_back(e);
                const brix::Ciede2000Colour colour = brix::ciede2000_colour(c[0], c[1], c[2]);
                want = candidates[0];
                float best = brix::ciede2000_squared(colour, seen[static_cast<std::size_t>(want)]);
                for (int e : candidates) {
                    const float d =
                        brix::ciede2000_squared(colour, seen[static_cast<std::size_t>(e)]);
                    if (d < best || (d == best && e < want)) {
                        best = d;
                        want = e;
                    }
                }
            }
            ASSERT_EQ(out[i], want) << "round " << round << " pixel " << i << ": " << int(c[0])
                                    << ' ' << int(c[1]) << ' ' << int(c[2]);
        }
    }
}

TEST(Colour, PlainMappingFindsThePalettesOwnColours) {
    std::mt19937 random(101);
    testing_support::Picture picture = testing_support::noise_picture(37, 23, 102, 256);
    Bytes rgb;
    for (auto p : picture.pixels)
        rgb.insert(rgb.end(), picture.colours.begin() + 3 * p, picture.colours.begin() + 3 * p + 3);
    Bytes out(picture.pixels.size());
    brix::remap(rgb.data(), 37, 23, {picture.colours.data(), 256, 0}, false, out.data());
    // Random colours may repeat; then the first of them is the answer.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* want = picture.colours.data() + 3 * picture.pixels[i];
        const std::uint8_t* got = picture.colours.data() + 3 * out[i];
        ASSERT_TRUE(std::equal(want, want + 3, got)) << i;
    }
    // Reserved entries are never chosen, even for their own colours.
    brix::remap(rgb.data(), 37, 23, {picture.colours.data(), 256, 16}, false, out.data());
    EXPECT_GE(*std::min_element(out.begin(), out.end()), 16);
    brix::remap(rgb.data(), 37, 23, {picture.colours.data(), 256, 16}, true, out.data());
    EXPECT_GE(*std::min_element(out.begin(), out.end()), 16);
}

TEST(Colour, PlainMappingIsTheSameWhetherThePictureIsSplitOrNot) {
    // A picture large enough to be shared out among threads, against the same pixels mapped
    // in pieces too small to be shared.
    std::mt19937 random(104);
    const std::size_t w = 512, h = 256;
    const Bytes rgb = testing_support::colour_picture(static_cast<int>(w), static_cast<int>(h), 5);
    const Bytes palette = random_bytes(768, random);
    Bytes whole(w * h), in_pieces(w * h);
    brix::remap(rgb.data(), w, h, {palette.data(), 256, 3}, false, whole.data());
    const std::size_t rows = 16;
    for (std::size_t y = 0; y < h; y += rows)
        brix::remap(rgb.data() + 3 * w * y, w, rows, {palette.data(), 256, 3}, false,
                    in_pieces.data() + w * y);
    EXPECT_EQ(whole, in_pieces);
}

TEST(Colour, DitheringKeepsTheAverage) {
    // Mid grey on a palette of black and white: plain mapping gives one of them everywhere,
    // dithering mixes them so the area looks grey (about a fifth white: grey 100 is 13 % of
    // white's light energy, and Oklab's lightness 0.51 lies about halfway).
    const Bytes palette{0, 0, 0, 255, 255, 255};
    const std::size_t w = 64, h = 64;
    Bytes rgb(w * h * 3, 128);
    Bytes out(w * h);
    brix::remap(rgb.data(), w, h, {palette.data(), 2, 0}, false, out.data());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [&](std::uint8_t v) { return v == out[0]; }));
    brix::remap(rgb.data(), w, h, {palette.data(), 2, 0}, true, out.data());
    double white = std::count(out.begin(), out.end(), 1) / double(w * h);
    double lightness_of_grey = brix::oklab_from_srgb(128, 128, 128).l;
    EXPECT_NEAR(white, lightness_of_grey, 0.03);
    // No long stretch of one colour in a row.
    for (std::size_t x = 0; x + 4 < w; ++x)
        EXPECT_FALSE(std::all_of(out.begin() + x, out.begin() + x + 4,
                                 [&](std::uint8_t v) { return v == out[x]; }));
}

TEST(Colour, DitheringLeavesColoursThePaletteShowsAlone) {
    // Two flat areas whose colours the palette shows to the VGA's precision (a component off
    // by 2) stay flat; the dark one would otherwise gather error into bright dots.
    const Bytes palette{0, 0, 0, 101, 101, 53, 190, 190, 65};
    const std::size_t w = 40, h = 20;
    Bytes rgb;
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            for (std::uint8_t c : x < w / 2 ? Bytes{0, 2, 0} : Bytes{190, 191, 66})
                rgb.push_back(c);
    Bytes out(w * h);
    brix::remap(rgb.data(), w, h, {palette.data(), 3, 0}, true, out.data());
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % w < w / 2 ? 0 : 2) << i;
}

TEST(Colour, AFewColoursAreAllKept) {
    // Five colours in a picture: asked for 16, every one survives to the 6-bit palette.
    const Bytes colours{200, 16, 32, 16, 200, 32, 20, 40, 240, 252, 252, 252, 4, 4, 4};
    std::mt19937 random(103);
    Bytes rgb;
    for (int i = 0; i < 40 * 30; ++i) {
        std::size_t k = random() % 5;
        rgb.insert(rgb.end(), colours.begin() + 3 * k, colours.begin() + 3 * k + 3);
    }
    std::uint8_t chosen[768] = {};
    int count = brix::choose_colours(rgb.data(), 40, 30, 16, chosen);
    ASSERT_GE(count, 5);
    ASSERT_LE(count, 16);
    for (std::size_t k = 0; k < 5; ++k) {
        bool found = false;
        for (int i = 0; i < count && !found; ++i)
            found = chosen[3 * i] >> 2 == colours[3 * k] >> 2 &&
                    chosen[3 * i + 1] >> 2 == colours[3 * k + 1] >> 2 &&
                    chosen[3 * i + 2] >> 2 == colours[3 * k + 2] >> 2;
        EXPECT_TRUE(found) << "colour " << k;
    }
}

} // namespace
