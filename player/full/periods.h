// Pitch for the full replay: notes to periods in the linear or the Amiga table, periods to hertz,
// and the waveforms of vibrato, tremolo and the instruments' automatic vibrato.
#pragma once

#include <cstdint>

namespace korvan::full {

// The period of `note` (1 = C-0, the sample's relative note already added; 1..119) for a sample of
// this fine-tune (-128..127, of which only the top five bits count).
std::int32_t note_period(int note, int finetune, bool amiga);
// The period `semitones` above the semitone nearest to `period` (arpeggio, glissando), a period
// halfway between two going to the lower: never as high as C-8.
std::int32_t semitones_above(std::int32_t period, int semitones, int finetune, bool amiga);
// Sample values a second that a period asks for; 0 for periods that mean no sound.
double period_hz(std::int32_t period, bool amiga);
// The card sounds a frequency control value fc at fc x 18 x 2^(1/12) sample values a second (the
// driver's hertz, divided by 18, are a semitone below the pitch songs are written for).
inline constexpr double hz_per_control = 18.0 * 1.0594630943592953;
// period_hz(period, amiga) / hz_per_control, to the bit, without a division for linear periods.
double period_controls(std::int32_t period, bool amiga);

// Half a sine of amplitude 255 in 32 steps: vibrato's and tremolo's waveform.
int half_sine(int step);
// The instruments' automatic vibrato: a whole sine of amplitude 64 in 256 steps, falling first.
int auto_vibrato_sine(std::uint8_t position);

} // namespace korvan::full
