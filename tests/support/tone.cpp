#include "support/tone.h"

#include <cmath>

namespace testing_support {

std::vector<float> channel_of(const std::vector<float>& stereo, int channel) {
    std::vector<float> out(stereo.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + std::size_t(channel)];
    return out;
}

double tone_frequency(const float* samples, std::size_t count, unsigned rate) {
    double first = -1.0, last = -1.0;
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < count; ++i) {
        float a = samples[i - 1], b = samples[i];
        if (a < 0.0f && b >= 0.0f) {
            double t = double(i - 1) + double(a) / double(a - b);
            if (crossings == 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return double(crossings - 1) * rate / (last - first);
}

double peak(const float* samples, std::size_t count) {
    double p = 0.0;
    for (std::size_t i = 0; i < count; ++i) p = std::fmax(p, std::fabs(samples[i]));
    return p;
}

} // namespace testing_support
