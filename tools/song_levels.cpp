// Plays XM files as the player does, without sound, and reports how loud each comes out: the song
// time, the share of output samples at full scale (saturated), the peak, and the rendering speed.
// Usage: song_levels [--rate HZ] [--master N] <file.xm>...
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "libkorvan/engine.h"
#include "support/cpu_time.h"

using testing_support::cpu_seconds;

namespace {

struct Level {
    double seconds = 0, saturated = 0, peak = 0, speed = 0;
};

Level measure(const std::string& path, unsigned rate, unsigned master) {
    korvan::Engine::Settings settings;
    settings.rate = rate;
    korvan::Engine engine(settings);
    engine.player().Mastervolume = master;
    engine.open_file(path.c_str());

    std::vector<float> buffer(2 * 4096);
    std::uint64_t frames = 0, full = 0;
    float peak = 0;
    const std::uint64_t longest = std::uint64_t{rate} * 600;
    double cpu = cpu_seconds();
    while (frames < longest) {
        const std::size_t n = engine.render(buffer.data(), 4096);
        if (n == 0) break;
        for (std::size_t i = 0; i < 2 * n; ++i) {
            float a = std::fabs(buffer[i]);
            peak = std::max(peak, a);
            if (a >= 1.0f) ++full;
        }
        frames += n;
    }
    cpu = cpu_seconds() - cpu;
    Level l;
    l.seconds = double(frames) / rate;
    l.saturated = frames ? double(full) / double(2 * frames) : 0;
    l.peak = peak;
    l.speed = cpu > 0 ? l.seconds / cpu : 0;
    return l;
}

} // namespace

int main(int argc, char** argv) {
    unsigned rate = 48000, master = 240;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rate") && i + 1 < argc) {
            rate = static_cast<unsigned>(std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--master") && i + 1 < argc) {
            master = static_cast<unsigned>(std::atoi(argv[++i]));
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || rate == 0) {
        std::fprintf(stderr, "usage: song_levels [--rate HZ] [--master N] <file.xm>...\n");
        return 2;
    }
    int worst = 0;
    std::printf("%-40s %8s %10s %7s %9s\n", "song", "seconds", "saturated", "peak", "x real");
    for (const auto& f : files) {
        try {
            Level l = measure(f, rate, master);
            std::string name = f.substr(f.find_last_of('/') + 1);
            std::printf("%-40s %8.1f %9.4f%% %7.3f %9.0f\n", name.c_str(), l.seconds,
                        100 * l.saturated, l.peak, l.speed);
            if (l.saturated >= 0.001) worst = 1;
        } catch (const korvan::FatalError& e) {
            std::printf("%-40s load error %d\n", f.c_str(), e.number);
            worst = 1;
        }
    }
    return worst;
}
