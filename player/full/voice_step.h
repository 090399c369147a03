// The one place where the full replay programs the card: after every tick, what changed on each
// channel becomes driver calls. Volumes move by ramps; a new note takes a free voice while the old
// one fades, so neither cuts the sound with a click.
#pragma once

#include <cstdint>

namespace korvan::full {

// Every voice free and silent; channel n on voice n.
void reset_voices();
void voice_step();

// The card level (12-bit, a multiple of 16) for a loudness of 0..1 at the master volume.
std::uint16_t card_level(double loudness);
// The pan position 0..15 for a panning of 0..255, 128 (the centre) on position 8.
int pan_position(int pan);
// The frequency control value that plays `hz` sample values a second.
std::uint32_t frequency_control(double hz);

// Card memory after each sample's loop end (or end) holds what the card's interpolation should
// read there: the loop's first value, the turning value of a back-and-forth loop, or silence.
void prepare_loop_ends();

// The voice that plays channel c now.
int voice_of_channel(int c);

} // namespace korvan::full
