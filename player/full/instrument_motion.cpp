// What the instrument adds on every tick: the volume and panning envelopes, the fade-out after a
// key-off and the automatic vibrato; then the channel's values for the card.
#include <cstdlib>

#include "player/full/full_player.h"
#include "player/full/periods.h"
#include "player/song/envelope_points.h"

namespace korvan::full {

namespace {

// One step: the counter moves first; a point reached sets the value exactly and the next segment,
// otherwise the value moves on along the segment.
void step_envelope(EnvelopeMotion& e, const EnvelopePoints& v, bool released) {
    e.tick = static_cast<std::uint16_t>(e.tick + 1);
    if (e.tick != v.x(e.point)) {
        e.value += e.delta;
        return;
    }
    e.value = v.y(e.point) << 8;
    int next = e.point + 1;
    if (v.loops()) {
        --next;
        // A sustain point on the loop's end makes a sustain loop: it loops until the key is
        // released, then runs on.
        if (next == v.loop_end() && (!v.sustains() || next != v.sustain() || !released)) {
            next = v.point(v.loop_start());
            e.tick = static_cast<std::uint16_t>(v.x(next));
            e.value = v.y(next) << 8;
        }
        ++next;
    }
    e.delta = 0;
    if (next >= v.count()) return;
    // Held at the sustain point, the counter runs on past it until the key is released.
    if (v.sustains() && !released && next - 1 == v.sustain()) return;
    e.point = static_cast<std::uint8_t>(next);
    const std::int32_t dx = v.x(next) - v.x(next - 1);
    if (dx > 0) e.delta = ((v.y(next) - v.y(next - 1)) << 8) / dx;
}

int auto_vibrato_wave(int type, std::uint8_t position) {
    switch (type) {
    case 1: return position > 127 ? 64 : -64;
    case 2: return (((position >> 1) + 64) & 127) - 64;
    case 3: return ((-(position >> 1) + 64) & 127) - 64;
    default: return auto_vibrato_sine(position);
    }
}

// Only for an instrument whose automatic vibrato has a depth (auto_vibrato_on).
std::int32_t auto_vibrato(FullChannel& ch, const inst_header& ih) {
    std::uint32_t amplitude = ch.auto_vibrato_amplitude;
    if (ch.auto_vibrato_sweep > 0) {
        // The sweep grows only until the key is released (kept as the tracker has it).
        amplitude = ch.auto_vibrato_sweep;
        if (!ch.key_off) {
            amplitude += ch.auto_vibrato_amplitude;
            if ((amplitude >> 8) > ih.vib_depth) {
                amplitude = ih.vib_depth << 8;
                ch.auto_vibrato_sweep = 0;
            }
            ch.auto_vibrato_amplitude = static_cast<std::uint16_t>(amplitude);
        }
    }
    ch.auto_vibrato_position = static_cast<std::uint8_t>(ch.auto_vibrato_position + ih.vib_rate);
    int w = auto_vibrato_wave(ih.vib_type, ch.auto_vibrato_position);
    return (w * static_cast<std::int32_t>(amplitude)) >> 14;
}

} // namespace

void FullReplay::instrument_motion(FullChannel& ch) {
    std::int32_t envelope_volume = 64 << 8;
    int envelope_pan = 32;
    std::int32_t vibrato = 0;
    if (ch.volume_envelope_on || ch.pan_envelope_on || ch.auto_vibrato_on) {
        const inst_header& ih = *ch.ins->iheader;
        if (ch.volume_envelope_on) {
            step_envelope(ch.volume_envelope, EnvelopePoints(ih, false), ch.key_off);
            envelope_volume = std::clamp(ch.volume_envelope.value, 0, 64 << 8);
        }
        if (ch.pan_envelope_on) {
            step_envelope(ch.pan_envelope, EnvelopePoints(ih, true), ch.key_off);
            envelope_pan = std::clamp(ch.pan_envelope.value >> 8, 0, 64);
        }
        if (ch.auto_vibrato_on) vibrato = auto_vibrato(ch, ih);
    }
    if (ch.key_off) {
        ch.fadeout -= ch.fadeout_speed;
        if (ch.fadeout <= 0) {
            ch.fadeout = 0;
            ch.fadeout_speed = 0;
        }
    }
    ch.final_volume = (ch.out_volume / 64.0) * (song.global_volume / 64.0) *
                      (ch.fadeout / 32768.0) * (envelope_volume / 16384.0);
    int centre_distance = 128 - std::abs(ch.pan - 128);
    ch.final_pan = clamp_pan(ch.pan + (envelope_pan - 32) * centre_distance / 32);
    ch.final_period = ch.out_period + vibrato;

    // Where the sample stands, so that the card's voice is known to be silent once a sample
    // without a loop has played to its end.
    if (ch.sounding && ch.smp != nullptr && !ch.sample_loops) {
        // A tick's worth of margin: the card's voice must surely have stopped.
        // The rate is worked out again only when the period or the tempo moves.
        const double seconds = tick_seconds();
        if (ch.final_period != ch.stepped_period || seconds != ch.stepped_seconds) {
            ch.stepped_period = ch.final_period;
            ch.stepped_seconds = seconds;
            // At the rate the card plays, the frequency control that the voice step sends.
            const auto c = static_cast<int>(&ch - channels);
            ch.tick_step = control_of(c, ch.final_period) * hz_per_control * seconds;
        }
        const double step = ch.tick_step;
        ch.sample_position += step;
        if (ch.sample_position >= ch.sample_length + step) ch.sounding = false;
    }
}

} // namespace korvan::full
