// Notes, instruments and key-off as a row's cell brings them.
#include <algorithm>

#include "player/full/full_player.h"
#include "player/full/periods.h"
#include "player/full/sample_loop.h"
#include "player/song/effect_names.h"
#include "player/song/envelope_points.h"

namespace korvan::full {

namespace {

constexpr int highest_note = 96;

const inst_header* header_of(const FullChannel& ch) {
    return ch.ins != nullptr ? ch.ins->iheader : nullptr;
}

bool is_note_delay(std::uint8_t effect, std::uint8_t param) {
    return effect == fx::extended && (param >> 4) == fx::ext::note_delay && (param & 0x0F) != 0;
}

} // namespace

// Tone portamento: the note becomes the target, with the playing sample's transposition and
// fine-tune; an instrument number recalls the playing sample's settings, not the named one's.
void FullReplay::set_portamento_target(FullChannel& ch, const Cell& cell, bool instrument) {
    if (cell.note == key_off_note) {
        key_off(ch);
    } else if (cell.note != 0) {
        int real = cell.note + ch.relative_note;
        if (real >= 1 && real < 120) {
            ch.want_period = note_period(real, ch.finetune, song.amiga_periods);
            // A target the period already stands on heads towards smaller periods: should the
            // period move off it, the slide brings it back from either side.
            ch.porta_direction = ch.want_period > ch.period ? 1 : 2;
        }
    }
    if (instrument) {
        reset_volumes(ch);
        if (cell.note != key_off_note) trigger_instrument(ch);
    }
}

void FullReplay::start_note(FullChannel& ch, std::uint8_t note, std::uint8_t effect,
                            std::uint8_t param) {
    if (note == key_off_note) return key_off(ch);
    if (note == 0) note = ch.note; // a retrigger plays the last note again
    if (note == 0) return;
    ch.note = note;
    const instruments* ins =
        ch.instrument >= 1 && ch.instrument <= 128 ? &insts[ch.instrument - 1] : nullptr;
    ch.ins = ins;
    ch.ins_index = static_cast<std::uint8_t>(ch.instrument >= 1 ? ch.instrument - 1 : 0);
    const inst_header* ih = header_of(ch);
    std::uint8_t s =
        ih != nullptr ? ih->samp_numbers[std::min<int>(note, highest_note) - 1] & 15 : 0;
    ch.smp_index = s;
    ch.smp = ins != nullptr && s < ins->num_samples ? ins->sheader[s] : nullptr;
    ch.volume_envelope_on = ih != nullptr && EnvelopePoints(*ih, false).on();
    ch.pan_envelope_on = ih != nullptr && EnvelopePoints(*ih, true).on();
    ch.auto_vibrato_on = ih != nullptr && ih->vib_depth != 0;
    const SampleLoop loop = ch.smp != nullptr ? loop_of(*ch.smp) : SampleLoop{};
    ch.sample_loops = loop.loops();
    ch.sample_length = loop.length;
    ch.relative_note = ch.smp != nullptr ? static_cast<std::int8_t>(ch.smp->relative_note) : 0;
    // A note that its sample transposes out of range is ignored; the sample is chosen all the same
    // (kept as the tracker has it). The range reaches a semitone below C-0, the table's first
    // entries.
    int real = note + ch.relative_note;
    if (real < 0 || real >= 120) return;
    ch.sample_volume = ch.smp != nullptr ? std::min<std::uint8_t>(ch.smp->volume, 64) : 0;
    ch.sample_pan = ch.smp != nullptr ? ch.smp->panning : 128;
    if (effect == fx::extended && (param >> 4) == fx::ext::finetune)
        ch.finetune = static_cast<std::int16_t>((param & 0x0F) * 16 - 128);
    else
        ch.finetune = ch.smp != nullptr ? ch.smp->finetune : 0;
    ch.period = ch.out_period = note_period(real, ch.finetune, song.amiga_periods);
    ch.start = true;
    if (effect == fx::sample_offset) {
        if (param != 0) ch.offset = param;
        ch.start_offset = std::uint32_t{ch.offset} * 256;
    } else {
        ch.start_offset = 0;
    }
}

void FullReplay::trigger_instrument(FullChannel& ch) {
    if ((ch.wave_control & 0x04) == 0) ch.vibrato_position = 0;
    if ((ch.wave_control & 0x40) == 0) ch.tremolo_position = 0;
    ch.retrig_count = 0;
    ch.tremor_state = 0;
    ch.key_off = false;
    const inst_header* ih = header_of(ch);
    if (ih == nullptr) return;
    // The envelope's first step comes on this same tick: its counter starts one before 0.
    EnvelopePoints ve(*ih, false), pe(*ih, true);
    if (ve.on()) ch.volume_envelope = {0xFFFF, 0, ve.y(0) << 8, 0};
    if (pe.on()) ch.pan_envelope = {0xFFFF, 0, pe.y(0) << 8, 0};
    ch.fadeout_speed = ih->vol_fadeout; // not limited to 0xFFF (kept as the tracker has it)
    ch.fadeout = 32768;
    if (ih->vib_depth > 0) {
        ch.auto_vibrato_position = 0;
        if (ih->vib_sweep > 0) {
            ch.auto_vibrato_amplitude = 0;
            ch.auto_vibrato_sweep =
                static_cast<std::uint16_t>((ih->vib_depth << 8) / ih->vib_sweep);
        } else {
            ch.auto_vibrato_amplitude = static_cast<std::uint16_t>(ih->vib_depth << 8);
            ch.auto_vibrato_sweep = 0;
        }
    }
}

void FullReplay::reset_volumes(FullChannel& ch) {
    set_volume(ch, ch.sample_volume);
    ch.pan = ch.sample_pan;
}

void FullReplay::key_off(FullChannel& ch) {
    ch.key_off = true;
    if (ch.volume_envelope_on) {
        // Held at the sustain point, the counter has passed the point: it is put back one before
        // it so that the next step reaches it and moves on. The panning envelope is not put back,
        // so a panning sustain already reached holds for good (kept as the tracker has it).
        const EnvelopePoints ve(*ch.ins->iheader, false);
        if (ch.volume_envelope.tick >= ve.x(ch.volume_envelope.point))
            ch.volume_envelope.tick =
                static_cast<std::uint16_t>(ve.x(ch.volume_envelope.point) - 1);
        return;
    }
    // Without a volume envelope a key-off silences the note at once.
    set_volume(ch, 0);
}

void FullReplay::take_cell(FullChannel& ch, const Cell& cell) {
    // The pitch that arpeggio or vibrato left comes back when the effect stops: the vibrato of the
    // effect column or of the volume column, unless one of them goes on.
    auto vibrates = [](std::uint8_t effect, std::uint8_t volume_column) {
        return effect == fx::vibrato || effect == fx::vibrato_volume_slide ||
               (volume_column >> 4) == fx::vol::vibrato;
    };
    if (ch.effect == fx::arpeggio && ch.param != 0) {
        ch.out_period = ch.period;
    } else if (vibrates(ch.effect, ch.volume_column) && !vibrates(cell.effect, cell.volume)) {
        ch.out_period = ch.period;
    }
    ch.volume_column = cell.volume;
    // So does the volume that tremolo left.
    if (ch.effect == fx::tremolo && cell.effect != fx::tremolo) {
        ch.out_volume = ch.volume;
    }
    ch.effect = cell.effect;
    ch.param = cell.param;
    ch.cell = cell;

    bool keyoff_now = cell.effect == fx::key_off && cell.param == 0;
    std::uint8_t ins = cell.instrument;
    if (ins > 128) ins = 0;
    if (ins != 0 && !keyoff_now) ch.instrument = ins;
    // A delayed note waits for its tick, volume column and all.
    if (is_note_delay(cell.effect, cell.param)) return;

    // E90 retriggers: the cell goes straight to a note start, with the last note if it has none.
    if (!(cell.effect == fx::extended && cell.param == fx::ext::retrigger << 4)) {
        if ((cell.volume >> 4) == fx::vol::tone_porta) {
            if ((cell.volume & 0x0F) != 0)
                ch.porta_speed = static_cast<std::uint16_t>((cell.volume & 0x0F) << 6);
            set_portamento_target(ch, cell, ins != 0);
            return first_tick_effects(ch);
        }
        if (cell.effect == fx::tone_porta || cell.effect == fx::tone_porta_volume_slide) {
            if (cell.effect == fx::tone_porta && cell.param != 0)
                ch.porta_speed = static_cast<std::uint16_t>(cell.param << 2);
            set_portamento_target(ch, cell, ins != 0);
            return first_tick_effects(ch);
        }
        if (keyoff_now) {
            // K00: the note and the instrument beside it are ignored, but for one thing: with an
            // instrument number the volume is not cut where there is no volume envelope, and
            // the note fades out instead (kept as the tracker has it).
            if (ins != 0 && !ch.volume_envelope_on)
                ch.key_off = true;
            else
                key_off(ch);
            return first_tick_effects(ch);
        }
        if (cell.note == 0) {
            if (ins != 0) {
                reset_volumes(ch);
                trigger_instrument(ch);
            }
            return first_tick_effects(ch);
        }
    }
    if (cell.note == key_off_note)
        key_off(ch);
    else
        start_note(ch, cell.note, cell.effect, cell.param);
    if (ins != 0) {
        // A key-off with an instrument recalls the volume and goes on fading.
        reset_volumes(ch);
        if (cell.note != key_off_note) trigger_instrument(ch);
    }
    first_tick_effects(ch);
}

void FullReplay::delayed_note(FullChannel& ch) {
    // Without a note the last one plays again. A delayed key-off restarts the envelopes and takes
    // the sample's volume again, instrument number or not: the note is not released (kept as the
    // tracker has it).
    const bool off = ch.cell.note == key_off_note;
    start_note(ch, ch.cell.note, 0, 0);
    // Alone in its cell, without a volume envelope, it is a plain key-off: the cut stands.
    if (off && ch.cell.instrument == 0 && ch.volume_column == 0 && !ch.volume_envelope_on) return;
    if (ch.cell.instrument != 0 || off) reset_volumes(ch);
    trigger_instrument(ch);
    std::uint8_t v = ch.volume_column;
    if (fx::vol::sets_volume(v)) {
        set_volume(ch, fx::vol::volume_of(v));
    } else if (fx::vol::sets_panning(v) && (!off || ch.cell.instrument != 0)) {
        // A delayed key-off without an instrument leaves the panning unheard (kept as the tracker
        // has it).
        ch.pan = static_cast<std::int16_t>(fx::vol::panning_of(v));
    }
}

namespace {

// Puts an envelope at `position`, so that the next step continues from there.
void place_envelope(EnvelopeMotion& e, const EnvelopePoints& v, int position) {
    if (position <= 0) {
        e = {0xFFFF, 0, v.y(0) << 8, 0};
        return;
    }
    int k = 1;
    while (k < v.count() - 1 && v.x(k) < position) ++k;
    e.tick = static_cast<std::uint16_t>(position - 1);
    e.point = static_cast<std::uint8_t>(k);
    std::int32_t x0 = v.x(k - 1), x1 = v.x(k);
    if (x1 > x0 && position - 1 <= x1) {
        e.delta = ((v.y(k) - v.y(k - 1)) << 8) / (x1 - x0);
        e.value = (v.y(k - 1) << 8) + e.delta * (position - 1 - x0);
    } else {
        e.delta = 0;
        e.value = v.y(k) << 8;
    }
}

} // namespace

void FullReplay::set_envelope_positions(FullChannel& ch, std::uint8_t position) {
    const inst_header* ih = header_of(ch);
    if (ih == nullptr) return;
    EnvelopePoints ve(*ih, false), pe(*ih, true);
    if (ve.on()) place_envelope(ch.volume_envelope, ve, position);
    // The panning envelope follows only when the volume envelope has its sustain flag (kept as
    // the tracker has it).
    if (pe.on() && ve.sustains()) place_envelope(ch.pan_envelope, pe, position);
}

} // namespace korvan::full
