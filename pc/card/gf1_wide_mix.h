// The mixing loops with the host's 256-bit vector unit, where it has one: steady volume, and a
// volume that ramps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::gf1 {

// Mixes a run eight frames at a time, exactly as the portable loop would (the same operations in
// the same order, so the output is the same to the bit), and moves `position` on. Returns the
// frames done: all of them, or 0 on a processor without the unit or for a run that leaves card
// memory.
std::size_t mix_steady_wide(const std::uint8_t* memory, std::int64_t& position, std::int64_t step,
                            float* out, std::size_t frames, float left, float right,
                            bool sixteen_bit);

// The same for a ramping volume: frame i's value is scaled by gains[i], then by the pan's gains,
// as the portable ramping loop scales it. `gains` is read in whole groups of eight, so it holds
// `frames` rounded up to a multiple of eight.
std::size_t mix_ramping_wide(const std::uint8_t* memory, std::int64_t& position, std::int64_t step,
                             float* out, std::size_t frames, const float* gains, float left,
                             float right, bool sixteen_bit);

// table[level + k x unit_step] (the index held at 4095) into out[k] for k = 0, 1, ... in whole
// groups of eight below count, where every such level is exact. Returns how many it found (0 on a
// processor without the unit).
std::size_t ramp_run_gains_wide(double level, double unit_step, const float* table, float* out,
                                std::size_t count);

} // namespace pc::gf1
