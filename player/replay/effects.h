// The waveform of the effect column's vibrato and tremolo.
#pragma once

#include <cstdint>

#include "player/types.h"

namespace korvan {

// One period of a sine of amplitude 255, the waveform of vibrato and tremolo.
extern const std::int16_t VibratoTable[64];

} // namespace korvan
