// The effects of the XM format by name, as the pattern data numbers them: the effect column (0..35,
// 0x10 = G), the subcommands of E by the parameter's high nibble, and the volume column's commands
// by the byte's high nibble. The loader, both replays and the song report say them so.
#pragma once

#include <cstdint>

namespace korvan::fx {

inline constexpr std::uint8_t arpeggio = 0x00;
inline constexpr std::uint8_t porta_up = 0x01;
inline constexpr std::uint8_t porta_down = 0x02;
inline constexpr std::uint8_t tone_porta = 0x03;
inline constexpr std::uint8_t vibrato = 0x04;
inline constexpr std::uint8_t tone_porta_volume_slide = 0x05;
inline constexpr std::uint8_t vibrato_volume_slide = 0x06;
inline constexpr std::uint8_t tremolo = 0x07;
inline constexpr std::uint8_t set_panning = 0x08;
inline constexpr std::uint8_t sample_offset = 0x09;
inline constexpr std::uint8_t volume_slide = 0x0A;
inline constexpr std::uint8_t position_jump = 0x0B;
inline constexpr std::uint8_t set_volume = 0x0C;
inline constexpr std::uint8_t pattern_break = 0x0D;
inline constexpr std::uint8_t extended = 0x0E;
inline constexpr std::uint8_t speed_tempo = 0x0F;
inline constexpr std::uint8_t global_volume = 16;       // G
inline constexpr std::uint8_t global_volume_slide = 17; // H
inline constexpr std::uint8_t key_off = 20;             // K
inline constexpr std::uint8_t envelope_position = 21;   // L
inline constexpr std::uint8_t panning_slide = 25;       // P
inline constexpr std::uint8_t multi_retrig = 27;        // R
inline constexpr std::uint8_t tremor = 29;              // T
inline constexpr std::uint8_t extra_fine_porta = 33;    // X

// E's subcommands: the parameter's high nibble.
namespace ext {
inline constexpr std::uint8_t fine_porta_up = 0x1;
inline constexpr std::uint8_t fine_porta_down = 0x2;
inline constexpr std::uint8_t glissando = 0x3;
inline constexpr std::uint8_t vibrato_waveform = 0x4;
inline constexpr std::uint8_t finetune = 0x5;
inline constexpr std::uint8_t pattern_loop = 0x6;
inline constexpr std::uint8_t tremolo_waveform = 0x7;
inline constexpr std::uint8_t set_panning = 0x8;
inline constexpr std::uint8_t retrigger = 0x9;
inline constexpr std::uint8_t fine_volume_up = 0xA;
inline constexpr std::uint8_t fine_volume_down = 0xB;
inline constexpr std::uint8_t note_cut = 0xC;
inline constexpr std::uint8_t note_delay = 0xD;
inline constexpr std::uint8_t pattern_delay = 0xE;
} // namespace ext

// The volume column's commands: the byte's high nibble (1..4 and 0x50 set the volume).
namespace vol {
inline constexpr std::uint8_t slide_down = 0x6;
inline constexpr std::uint8_t slide_up = 0x7;
inline constexpr std::uint8_t fine_down = 0x8;
inline constexpr std::uint8_t fine_up = 0x9;
inline constexpr std::uint8_t vibrato_speed = 0xA;
inline constexpr std::uint8_t vibrato = 0xB;
inline constexpr std::uint8_t set_panning = 0xC;
inline constexpr std::uint8_t panning_left = 0xD;
inline constexpr std::uint8_t panning_right = 0xE;
inline constexpr std::uint8_t tone_porta = 0xF;

// 0x10..0x50 set the volume to 0..64.
inline bool sets_volume(std::uint8_t v) {
    return v >= 0x10 && v <= 0x50;
}
inline int volume_of(std::uint8_t v) {
    return v - 0x10;
}
// 0xC0..0xCF set the panning, shifted rather than scaled: 0xCF pans to 0xF0, not 0xFF.
inline bool sets_panning(std::uint8_t v) {
    return (v & 0xF0) == 0xC0;
}
inline int panning_of(std::uint8_t v) {
    return (v & 0x0F) << 4;
}
} // namespace vol

} // namespace korvan::fx
