// Measuring rendered sound: the pitch of a tone and its loudness.
#pragma once

#include <cstddef>
#include <vector>

namespace testing_support {

// One channel (0 left, 1 right) of interleaved stereo frames.
std::vector<float> channel_of(const std::vector<float>& stereo, int channel);

// The frequency of a periodic signal in Hz, from the times of its rising zero crossings (placed
// between frames by linear interpolation): crossings counted over the time they span. 0 when
// there are fewer than two crossings.
double tone_frequency(const float* samples, std::size_t count, unsigned rate);
inline double tone_frequency(const std::vector<float>& samples, unsigned rate) {
    return tone_frequency(samples.data(), samples.size(), rate);
}

double peak(const float* samples, std::size_t count);

} // namespace testing_support
