// The steps of the full replay's tick, shared by its files. Only the full replay includes this.
#pragma once

#include <cstdint>

#include "player/full/full_state.h"

namespace korvan::full {

// A row's cell arrives on the row's first tick (song_position.cpp, notes.cpp).
void take_cell(FullChannel& ch, const Cell& cell);
// The effects of the row's first tick: the volume column, then the effect column.
void first_tick_effects(FullChannel& ch);
// The effects of every later tick.
void later_tick_effects(FullChannel& ch);

// Note and instrument events (notes.cpp).
void start_note(FullChannel& ch, std::uint8_t note, std::uint8_t effect, std::uint8_t param);
void trigger_instrument(FullChannel& ch);
void reset_volumes(FullChannel& ch);
void key_off(FullChannel& ch);
void delayed_note(FullChannel& ch);
void set_envelope_positions(FullChannel& ch, std::uint8_t position);

// Envelopes, fade-out and automatic vibrato after the effects; the values for the card.
void instrument_motion(FullChannel& ch);

// The volume after a retrigger's volume change (Rxy's x).
int retrig_volume(int volume, std::uint8_t change);
// Rxy on a tick: counts the tick, and on every y-th retriggers the note with its volume changed
// (later_ticks.cpp).
void multi_retrig(FullChannel& ch);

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
