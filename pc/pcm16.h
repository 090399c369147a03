// Sound as 16-bit samples: the machine mixes in floats of -1..1, files and callers take 16 bits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// The 16-bit value of a sample in -1..1, as the sound file library writes 16-bit WAV with clipping
// on (and as every WAV korvan wrote before it wrote them itself).
std::int16_t pcm16(float sample);
// pcm16 of `n` samples.
void to_pcm16(const float* in, std::int16_t* out, std::size_t n);

} // namespace pc
