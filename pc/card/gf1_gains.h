// The card's volume as a gain: the 12-bit logarithmic level's table, and the gains of a volume
// ramp frame by frame, found without a chain of additions but to the same bit as one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace pc::gf1 {

// The 12-bit volume: 256 steps per doubling (about 0.0235 dB each), level 0 silent.
const std::array<float, 4096>& volume_gains();

// The table entry for a ramp's level: its whole part, held inside 0..4095.
inline std::size_t volume_index(double level) {
    return static_cast<std::size_t>(std::clamp(level, 0.0, 4095.0));
}

// A ramp's next frames (at least one, at most `limit`) whose levels are level + k x unit_step
// exactly, k = 0, 1, ...: the same levels as adding the increment frame after frame, without the
// chain. `after` is the level that the chain reaches after them; `inside` tells that every one
// of their levels lies in [1, 4096).
struct RampStretch {
    std::size_t frames;
    double unit_step;
    double after;
    bool inside;
};
RampStretch ramp_stretch(double level, double increment, std::size_t limit);

// The gains of a ramp's next m frames into gain[0..m), and the level after them: the same values
// as taking the gain of `level` and then adding `increment` to it, frame after frame.
void ramp_gains(double& level, double increment, float* gain, std::size_t m);

} // namespace pc::gf1
