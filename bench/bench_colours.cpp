// Colour reduction speed on 1024 x 1024 true-colour pictures: mapping onto a fixed 256-colour
// palette of random colours (the entry that looks nearest for every pixel, plain and dithered;
// dithered also onto colours chosen for the picture), the Oklab-nearest entry by trying every
// entry for each pixel, for comparison, and choosing 256 colours. Two pictures: a smooth scene
// such as a painted picture or a photograph holds (some 10^5 colours), and the same gradient
// with noise in every pixel, nearly every pixel a colour of its own: the worst case for the
// cache of colours already mapped.
// Goal: mapping a 1024 x 1024 picture well under 0.1 s, on a machine of two processors too
// (`taskset -c 0,1`; the plain mapping uses one thread per processor it may run on).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "converter/colour/nearest.h"
#include "converter/colour/oklab.h"
#include "converter/colour/quantise.h"
#include "converter/colour/remap.h"
#include "support/image_files.h"

namespace {

using namespace testing_support;

constexpr std::size_t side = 1024;

const Bytes& picture() {
    static const Bytes rgb = colour_picture(side, side, 11);
    return rgb;
}

const Bytes& scene() {
    static const Bytes rgb = scene_picture(side, side);
    return rgb;
}

// A palette such as a game's: random colours, as the screen shows 6-bit values.
const Bytes& palette() {
    static const Bytes colours = [] {
        std::mt19937 random(12);
        Bytes out(768);
        for (auto& c : out) c = brix::vga_to_8bit(static_cast<std::uint8_t>(random() % 64));
        return out;
    }();
    return colours;
}

void remap_with(benchmark::State& state, const Bytes& rgb, bool dither) {
    std::vector<std::uint8_t> out(side * side);
    for (auto _ : state) {
        brix::remap(rgb.data(), side, side, {palette().data(), 256, 0}, dither, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side * side));
}

void BM_remap_plain(benchmark::State& state) {
    remap_with(state, scene(), false);
}
void BM_remap_plain_noisy(benchmark::State& state) {
    remap_with(state, picture(), false);
}
void BM_remap_dithered(benchmark::State& state) {
    remap_with(state, scene(), true);
}
void BM_remap_dithered_noisy(benchmark::State& state) {
    remap_with(state, picture(), true);
}

// Dithered onto 256 colours chosen for the picture, as --colours 256 --dither does.
void BM_remap_dithered_own_colours(benchmark::State& state) {
    std::uint8_t colours[768];
    int count = brix::choose_colours(picture().data(), side, side, 256, colours);
    for (auto& c : colours) c = brix::vga_to_8bit(static_cast<std::uint8_t>(c >> 2));
    std::vector<std::uint8_t> out(side * side);
    for (auto _ : state) {
        brix::remap(picture().data(), side, side, {colours, count, 0}, true, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side * side));
}

// Every pixel against every entry: the plain search, for comparison.
void BM_search_every_entry(benchmark::State& state) {
    std::vector<brix::Lab> labs;
    for (std::size_t i = 0; i < 256; ++i)
        labs.push_back(
            brix::oklab_from_srgb(palette()[3 * i], palette()[3 * i + 1], palette()[3 * i + 2]));
    std::vector<std::uint8_t> out(side * side);
    for (auto _ : state) {
        const std::uint8_t* p = picture().data();
        for (std::size_t i = 0; i < side * side; ++i, p += 3)
            out[i] = static_cast<std::uint8_t>(
                brix::nearest_by_search(labs, 0, brix::oklab_from_srgb(p[0], p[1], p[2])));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side * side));
}

void BM_choose_256_colours(benchmark::State& state) {
    std::uint8_t colours[768];
    for (auto _ : state) {
        int count = brix::choose_colours(picture().data(), side, side, 256, colours);
        if (count == 0) state.SkipWithError("no colours");
        benchmark::DoNotOptimize(colours);
    }
}

// Real time: plain mapping shares the picture out among the processors.
BENCHMARK(BM_remap_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_remap_plain_noisy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_remap_dithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_remap_dithered_noisy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_remap_dithered_own_colours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_every_entry)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_choose_256_colours)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
