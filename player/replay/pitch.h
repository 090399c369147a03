// Pitch: notes become linear periods (64 units a semitone, 768 an octave, larger is lower), and
// periods become playback frequencies in hertz.
#pragma once

#include <cstdint>

#include "player/types.h"

namespace korvan {

// One octave of frequencies in 1/768-octave steps, starting at 16726 Hz.
extern const word lintab[768];

std::int32_t getlinearperiod(std::uint8_t note, dword fine);
std::int32_t GetFreq2(std::int32_t period);

} // namespace korvan
