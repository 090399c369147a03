// The records of the full replay: one per channel and the song's playing position, tempo and
// global volume. Everything here is written by the full replay's tick, inside the timer interrupt
// (and once in the foreground, before the interrupt is installed, for the song's first tick).
//
// Periods are in the song's own units: linear periods (64 a semitone, 7680 - 64 x (note - 1) for
// an untuned sample) or Amiga periods (1712 for C-4 of an untuned sample), by the header's flag.
#pragma once

#include <cstdint>

#include "player/song/packed_cell.h"
#include "player/song/song_flow.h"
#include "player/song/xm_records.h"

namespace korvan::full {

inline constexpr int max_channels = 32;
inline constexpr std::uint8_t key_off_note = 97;

using Cell = PackedCell;

// An envelope as it moves: the tick counter, the point it heads for, and its value in 1/256 units
// with the step added each tick.
struct EnvelopeMotion {
    std::uint16_t tick = 0;
    std::uint8_t point = 0;
    std::int32_t value = 0; // 0..64 << 8
    std::int32_t delta = 0;
};

struct FullChannel {
    Cell cell; // the row's cell, kept for a delayed note
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    std::uint8_t volume_column = 0;

    // Instrument and sample.
    std::uint8_t instrument = 0; // 1..128, 0 none yet
    const instruments* ins = nullptr;
    const sample_header* smp = nullptr;
    std::uint8_t ins_index = 0, smp_index = 0;
    // What the instrument's motion reads on every tick, noted when a note takes the instrument and
    // sample: most instruments have no envelope and no automatic vibrato, and then the tick need
    // not reach their headers at all.
    bool volume_envelope_on = false, pan_envelope_on = false, auto_vibrato_on = false;
    bool sample_loops = false;
    std::uint32_t sample_length = 0; // in sample values
    std::uint8_t note = 0;           // the last note played, 1..96
    std::int8_t relative_note = 0;
    std::int16_t finetune = 0; // -128..127
    std::uint8_t sample_volume = 0;
    std::uint8_t sample_pan = 128;

    // Volume and panning.
    std::int16_t volume = 0;     // 0..64, what the row and slides set
    std::int16_t out_volume = 0; // volume after tremolo and tremor
    std::int16_t pan = 128;      // 0..255
    bool quick_volume = false;   // the volume was set this tick, not slid
    bool key_off = false;
    std::int32_t fadeout = 32768;
    std::uint16_t fadeout_speed = 0;

    // Pitch.
    std::int32_t period = 0;          // where slides leave it
    std::int32_t out_period = 0;      // after vibrato and arpeggio
    std::int32_t want_period = 0;     // tone portamento's target
    std::uint8_t porta_direction = 0; // 0 none, 1 towards larger periods, 2 towards smaller
    std::uint16_t porta_speed = 0;
    bool glissando = false;
    std::uint32_t start_offset = 0; // in sample values

    // Effect memories, each effect its own.
    std::uint8_t porta_up = 0, porta_down = 0;
    std::uint8_t fine_porta_up = 0, fine_porta_down = 0;
    std::uint8_t extra_fine_up = 0, extra_fine_down = 0;
    std::uint8_t volume_slide = 0;
    std::uint8_t fine_volume_up = 0, fine_volume_down = 0;
    std::uint8_t global_volume_slide = 0;
    std::uint8_t pan_slide = 0;
    std::uint8_t offset = 0;
    std::uint8_t retrig_speed = 0, retrig_volume = 0, retrig_count = 0;
    std::uint8_t tremor_param = 0, tremor_state = 0; // bit 7: the note sounds; bits 0..6 count
    std::uint8_t wave_control = 0;                   // bits 0..2 vibrato, bits 4..6 tremolo
    std::uint8_t vibrato_position = 0, vibrato_speed = 0, vibrato_depth = 0;
    std::uint8_t tremolo_position = 0, tremolo_speed = 0, tremolo_depth = 0;
    std::uint8_t loop_row = 0, loop_count = 0;

    // Instrument motion.
    EnvelopeMotion volume_envelope, pan_envelope;
    std::uint8_t auto_vibrato_position = 0;
    std::uint16_t auto_vibrato_amplitude = 0, auto_vibrato_sweep = 0;

    // Results of the tick, for the voice step, which sends what differs from what the card has.
    bool start = false; // start the sample from start_offset
    std::int32_t final_period = 0;
    double final_volume = 0.0; // 0..1
    std::int16_t final_pan = 128;
    bool sounding = false;        // a sample runs (as far as the replay knows)
    double sample_position = 0.0; // in sample values, to tell when a sample without loop ends
    double tick_step = 0.0;       // sample values a tick at stepped_period and stepped_seconds
    std::int32_t stepped_period = -1;
    double stepped_seconds = 0.0;
};

struct FullSong : SongFlow {
    std::uint8_t timer = 1; // counts the row's ticks down; the row is read when it reaches 0 again
    std::uint8_t global_volume = 64;
    bool amiga_periods = false;
    int channels = 0;     // the song's, at most max_channels
    int all_channels = 0; // as the header says, for reading the pattern data
    std::uint8_t pattern = 0;

    // Where the next row's cells start in the current pattern's data.
    const std::uint8_t* cursor = nullptr;
    const std::uint8_t* pattern_end = nullptr;
    std::uint16_t cursor_row = 0;
};

inline std::int16_t clamp_volume(int v) {
    return static_cast<std::int16_t>(v < 0 ? 0 : v > 64 ? 64 : v);
}
inline std::int16_t clamp_pan(int p) {
    return static_cast<std::int16_t>(p < 0 ? 0 : p > 255 ? 255 : p);
}

// The volume a row or an effect sets, kept and sent alike: the card moves to it at once. (What an
// instrument's envelope, its fade-out, tremolo and the global volume change moves across the
// tick instead, as the tracker moves it.)
inline void set_volume(FullChannel& ch, int v) {
    ch.volume = ch.out_volume = clamp_volume(v);
    ch.quick_volume = true;
}
// The panning, kept inside its range.
inline void set_pan(FullChannel& ch, int p) {
    ch.pan = clamp_pan(p);
}
// The period moved by a slide up or down, kept at 1 or more, and heard at once.
inline void pitch_moved(FullChannel& ch, std::int32_t delta) {
    ch.period += delta;
    if (ch.period < 1) ch.period = 1;
    ch.out_period = ch.period;
}
// A slide of volume, global volume or panning: a high nibble slides up and wins over the low one.
inline int nibble_slide(int value, std::uint8_t param) {
    return (param >> 4) != 0 ? value + (param >> 4) : value - (param & 0x0F);
}

} // namespace korvan::full
