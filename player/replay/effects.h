// The effect column: acts once when the row is read and again on every tick of the row.
#pragma once

#include <cstdint>

#include "player/types.h"

namespace korvan {

// One period of a sine of amplitude 255, the waveform of vibrato and tremolo.
extern const std::int16_t VibratoTable[64];

void process_effects(word i);
void DoTonePortamento(std::uint8_t i);
void DoVibrato(std::uint8_t i);
void DoTremolo(std::uint8_t i);

} // namespace korvan
