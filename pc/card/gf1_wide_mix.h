// The mixing loops with the host's 256-bit vector unit, where it has one: steady volume, and a
// volume that ramps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/card/gf1_gains.h"

namespace pc::gf1 {

// Mixes a run eight frames at a time, exactly as the portable loop would (the same operations in
// the same order, so the output is the same to the bit), and moves `position` on. Returns the
// frames done: all of them, or 0 on a processor without the unit or for a run that leaves card
// memory.
std::size_t mix_steady_wide(const std::uint8_t* memory, std::int64_t& position, std::int64_t step,
                            float* out, std::size_t frames, float left, float right,
                            bool sixteen_bit);

// The same for a volume that ramps from `level` by `increment` a frame: frame i's value is scaled
// by the gain of the level the ramp has reached there, then by the pan's gains, as the portable
// ramping loop scales it (ramp_gains); `level` moves on as the ramp does. `stretch` is what is
// left of the ramp's stretch (ramp_stretch) that the last run ended in, carried from run to run
// (frames 0: none; `after` is the level at its end): a run that the wave's loop cuts short goes
// on with it. A new stretch reaches no further than `ahead` frames, where the ramp ends.
std::size_t mix_ramping_wide(const std::uint8_t* memory, std::int64_t& position, std::int64_t step,
                             float* out, std::size_t frames, double& level, double increment,
                             RampStretch& stretch, std::size_t ahead, float left, float right,
                             bool sixteen_bit);

} // namespace pc::gf1
