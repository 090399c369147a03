// Row processing: reads the next row of the current pattern, starts its notes and moves the song
// position on.
#include <algorithm>
#include <cstdint>

#include "player/replay/replay.h"
#include "player/song/effect_names.h"
#include "player/song/envelope_points.h"
#include "player/song/packed_cell.h"
#include "player/song/xm_records.h"

namespace korvan {

namespace {
using Entry = PackedCell;
constexpr std::uint8_t first_key_off = 95;
} // namespace

// Reads the entry at pos_patt and moves past it, setting the p_ flags. An entry that would reach
// beyond the pattern's data counts as empty, and the rest of the data is used up.
PackedCell Replay::read_entry() {
    Entry e;
    const std::uint8_t flags = unpack_cell(pos_patt, end_patt, e);
    p_note = flags & 1;
    p_inst = flags >> 1 & 1;
    p_vol = flags >> 2 & 1;
    p_eff = flags >> 3 & 1;
    p_para = flags >> 4 & 1;
    return e;
}

// The map entry for this row: the row's note, or (with no note, or key-off) the channel's last
// note, or else the first entry; the 96-entry map is never indexed outside.
std::uint8_t Replay::mapped_sample(const inst_header& ih, const Channel_Type& ch,
                                   std::uint8_t s_note) const {
    std::uint8_t note = p_note && s_note >= 1 && s_note < first_key_off ? s_note : 0;
    if (note == 0 && ch.last_note >= 1 && ch.last_note <= 96) note = ch.last_note;
    return ih.samp_numbers[note == 0 ? 0 : note - 1];
}

void Replay::silence_instrument(Channel_Type& ch, int c) {
    ch.smpno = 0;
    ch.volume = 0;
    ch.finetune = 0;
    ch.vibpos = 0;
    ch.Wait_Keyoff = 0;
    ch.is_pan_env = 0;
    ch.pan_val = 32;
    ch.is_vol_env = 0;
    UltraSetDirectVolume(c, 0);
}

namespace {

void start_envelopes(Channel_Type& ch, const inst_header& ih) {
    const EnvelopePoints pan(ih, true), vol(ih, false);
    // The panning reaches the card only through its envelope or a panning command.
    ch.is_pan_env = pan.on();
    if (ch.is_pan_env == 1) {
        ch.is_pan_sus = pan.sustains();
        ch.is_pan_loop = pan.loops();
        ch.pan_pt1 = 0;
        ch.pan_pt2 = 1;
        ch.pan_pos = 0;
        ch.pan_val = static_cast<std::int16_t>(pan.y(0));
    } else {
        ch.pan_val = 32;
    }
    // The sustain and loop flags change only when the envelope is on (kept as the player has it).
    ch.is_vol_env = vol.on();
    if (ch.is_vol_env == 1) {
        ch.is_vol_sus = vol.sustains();
        ch.is_vol_loop = vol.loops();
        ch.vol_pt1 = 0;
        ch.vol_pt2 = 1;
        ch.vol_pos = 0;
        ch.vol_val = static_cast<std::int16_t>(vol.y(0));
    } else {
        ch.vol_val = 64;
    }
}

} // namespace

void Replay::take_instrument(Channel_Type& ch, int c, std::uint8_t n, std::uint8_t s_note) {
    if (n == 0 || n > xmh.num_instruments || n > 128) return;
    ch.inst_no = static_cast<std::uint8_t>(n - 1);
    const instruments& ins = insts[ch.inst_no];
    if (ins.num_samples == 0 || ins.iheader == nullptr) return silence_instrument(ch, c);
    std::uint8_t smp = mapped_sample(*ins.iheader, ch, s_note);
    // A map entry naming a sample the instrument does not have, or one whose header was never
    // read, counts as an instrument without samples.
    if (smp >= ins.num_samples || smp >= 16 || ins.sheader[smp] == nullptr)
        return silence_instrument(ch, c);
    ch.smpno = smp;
    const sample_header& s = *ins.sheader[smp];
    ch.volume = s.volume; // above 64 from the file: the status display reports it
    ch.finetune = s.finetune;
    ch.vibpos = 0;
    ch.Wait_Keyoff = 0;
    start_envelopes(ch, *ins.iheader);
}

void Replay::take_note(Channel_Type& ch, int c, std::uint8_t s_note) {
    ch.dest_note = ch.last_note;
    ch.note = s_note;
    if (ch.note >= first_key_off) {
        if (ch.is_vol_sus == 1) {
            ch.is_vol_sus = 0;
            ch.Wait_Keyoff = 0;
        } else {
            ch.vol_val = 0;
            UltraSetDirectVolume(c, 0);
        }
        return;
    }
    if (ch.effect == fx::tone_porta || ch.effect == fx::tone_porta_volume_slide) {
        // Tone portamento: the new note becomes the target, and the channel keeps its pitch.
        ch.dest_period = get_freq(static_cast<word>(c));
        ch.note = ch.dest_note;
    } else {
        ch.period = get_freq(static_cast<word>(c));
    }
    ch.last_note = ch.note;
    ch.ret_count = ch.param & 0x0F; // whatever the effect
    replay_note = 1;
    replay_freq = 1;
}

void Replay::start_voice(const Channel_Type& ch, int c) {
    if (ch.note == 0 || ch.note >= 120 || (!replay_note && !replay_freq)) return;
    const sample_header* s = playable_sample(ch);
    if (s == nullptr) {
        // A sample without a header or without data leaves the channel silent.
        if (replay_note) UltraStopVoice(c);
        return;
    }
    SampleStart st = sample_start(*s);
    if (replay_note)
        UltraPrimeVoice(c, st.begin, st.start, st.end, st.mode, start_volume(ch), st.is_16);
    if (replay_freq) frequency_out(c);
}

void Replay::process_channel(int c) {
    Channel_Type& ch = Channel[c];
    ch.note = 0;
    ch.param = 0;
    ch.veffect = 0;
    ch.effect = no_effect;
    replay_note = replay_freq = 0;
    Entry e = read_entry();
    if (p_inst) take_instrument(ch, c, e.instrument, e.note);
    if (p_vol) ch.veffect = e.volume;
    if (p_eff) ch.effect = e.effect;
    if (p_para) ch.param = e.param;
    if (p_note) take_note(ch, c, e.note);
    process_volume_effects(static_cast<word>(c));
    process_effects(static_cast<word>(c));
    start_voice(ch, c);
}

// Order positions from song_length on (at most 256) go to restart_position, or to 0 when that
// lies beyond the song too. The foreground may store Songpos at any time, so it is read once.
void Replay::move_to_order_position(word pos) {
    pos = order_position_in_song(pos);
    Songpos = pos;
    NewPattern(xmh.pat_table[pos]);
}

void Replay::process_patternrow() {
    for (int c = 0; c < xmh.num_channels; ++c) {
        if (c < max_channels) {
            process_channel(c);
        } else {
            read_entry(); // channels from 32 up are read past and not played
        }
    }
    Row += 1;
    if (Break_The_Pattern == 1) move_to_order_position(Songpos);
    if (Row >= maxrows) move_to_order_position(static_cast<word>(Songpos + 1));
    Break_The_Pattern = 0;
    publish_row_status();
    row_changed = 1;
}

} // namespace korvan
