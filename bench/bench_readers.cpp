// Reader throughput in output pixels per second, on one 4096 x 4096 picture of 256-colour noise
// stored as GIF, TGA, PCX, LBM, planar ILBM and PNG, with giflib's DGifSlurp on the same GIF and
// libpng's own simplified reading (indices and colour map) of the same PNG for comparison.
// Goals: GIF at least as fast as giflib (time ratio <= 1.0); TGA at memory speed (>= 1 GB/s);
// PNG no slower than libpng's simplified reading (time ratio <= 1.0).
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "converter/readers/readers.h"
#include "support/image_files.h"

namespace {

using namespace testing_support;

constexpr int side = 4096;
// The cast comes before the product, so the multiplication is done in 64 bits: 4096 * 4096 =
// 16,777,216. At one palette index per byte, this is also the size of a decoded picture in bytes.
constexpr std::int64_t pixel_count = static_cast<std::int64_t>(side) * side;

// One picture goes into all six files, so the rates differ only by format and decoder, not by
// content.
struct Files {
    TempDir dir;
    std::string gif, tga, pcx, lbm, ilbm, png;
    Files() {
        Picture picture = noise_picture(side, side, 1234, 256);
        gif = dir.write("noise.gif", write_gif(picture));
        tga = dir.write("noise.tga", write_tga(picture, {.descriptor = 0x00}));
        pcx = dir.write("noise.pcx", write_pcx(picture));
        lbm = dir.write("noise.lbm", write_lbm(picture));
        ilbm = dir.write("noise.ilbm", write_lbm(picture, {.form_type = "ILBM"}));
        png = dir.write("noise.png", write_png(png_of(picture), {.idat_size = 1 << 20}));
    }
};

// Built on the first call and kept until the program ends. The giflib and libpng measures call
// this inside their timed loops, so without the early call in main the first of them could be
// charged for writing all six files.
const Files& files() {
    static const Files f;
    return f;
}

using Reader = int (*)(const char*, std::uint8_t**, std::uint8_t*, std::int32_t*, std::int32_t*);

// Times a whole read: opening the file, decoding, and the reader's allocation together with its
// release here. A reader returns 1 on success and hands over a buffer that the caller must release
// with free.
void read_with(benchmark::State& state, Reader read, const std::string& path) {
    std::uint8_t palette[768];
    for (auto _ : state) {
        std::uint8_t* pixels = nullptr;
        std::int32_t width = 0, height = 0;
        // The size check also guards the access to the last pixel below: index 16,777,215 exists
        // only when the picture has its full size.
        if (read(path.c_str(), &pixels, palette, &width, &height) != 1 ||
            width * height != pixel_count) {
            state.SkipWithError("the reader failed");
            break;
        }
        benchmark::DoNotOptimize(pixels[pixel_count - 1]);
        std::free(pixels);
    }
    // Counts decoded bytes, not file bytes, so formats that compress differently can be compared
    // directly.
    state.SetBytesProcessed(state.iterations() * pixel_count);
}

void BM_read_gif(benchmark::State& state) {
    read_with(state, brix::read_gif, files().gif);
}
// Opening and closing stay inside the loop to match read_with: DGifSlurp allocates the raster and
// DGifCloseFile releases it.
void BM_giflib_slurp(benchmark::State& state) {
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(files().gif.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            break;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[pixel_count - 1]);
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(state.iterations() * pixel_count);
}
void BM_read_tga(benchmark::State& state) {
    read_with(state, brix::read_tga, files().tga);
}
void BM_read_pcx(benchmark::State& state) {
    read_with(state, brix::read_pcx, files().pcx);
}
void BM_read_lbm(benchmark::State& state) {
    read_with(state, brix::read_lbm, files().lbm);
}

// The same read_lbm as above; only the form type in the file differs, so the gap between the two
// measures is the cost of the planar layout.
void BM_read_ilbm(benchmark::State& state) {
    read_with(state, brix::read_lbm, files().ilbm);
}
void BM_read_png(benchmark::State& state) {
    read_with(state, brix::read_png, files().png);
}
void BM_libpng_simplified(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(pixel_count);
    std::uint8_t colours[256 * 3];
    for (auto _ : state) {
        // A fresh, zeroed image each round, as libpng requires, with the version set before
        // reading begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, files().png.c_str())) {
            state.SkipWithError("libpng failed");
            break;
        }
        // Must stand between the two calls: the first fills in the format found in the file, the
        // second converts to the one set here. Colour-mapped output is one index per pixel, so
        // with a row stride of 0 (rows packed) it fills exactly pixel_count bytes.
        image.format = PNG_FORMAT_RGB_COLORMAP;
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, colours)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(pixels[pixel_count - 1]);
    }
    state.SetBytesProcessed(state.iterations() * pixel_count);
}

// RatioReporter finds its times by these names. Options that add to a benchmark's name, such as
// Iterations or UseRealTime, would make the lookup miss and the ratio line vanish without a
// message; Unit does not change the name.
BENCHMARK(BM_read_gif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_giflib_slurp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_tga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_pcx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_lbm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_ilbm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libpng_simplified)->Unit(benchmark::kMillisecond);

// The console report, followed by the GIF time ratio against giflib.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps one time for each name, so when a benchmark is repeated the last repetition counts.
    void ReportRuns(const std::vector<Run>& runs) override {
        // CPU time: both decoders run on one thread, and a busy machine disturbs it least.
        for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Runs after the last benchmark, so the ratios follow the finished table. A pair with one side
    // filtered out on the command line prints nothing. For example, 90 ms against 100 ms prints
    // 0.900, which meets the goal.
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ours = times_.find("BM_read_gif");
        auto theirs = times_.find("BM_giflib_slurp");
        if (ours != times_.end() && theirs != times_.end() && theirs->second > 0)
            std::printf("GIF CPU time ratio read_gif / DGifSlurp: %.3f (goal <= 1.0)\n",
                        ours->second / theirs->second);
        ours = times_.find("BM_read_png");
        theirs = times_.find("BM_libpng_simplified");
        if (ours != times_.end() && theirs != times_.end() && theirs->second > 0)
            std::printf("PNG CPU time ratio read_png / libpng simplified: %.3f (goal <= 1.0)\n",
                        ours->second / theirs->second);
    }

private:
    // CPU time of one iteration, in the unit the benchmark was registered with; both sides of a
    // ratio must therefore share a unit, here milliseconds.
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows; anything left ends the program before the
    // costly pictures are made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files(); // the pictures are made before any timing starts
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
