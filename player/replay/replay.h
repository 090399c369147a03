// The replay engine: row processing, the effect and volume columns, the extended effects, the
// envelopes, pitch and what each channel hands its voice. Everything here runs inside the timer
// interrupt, one channel record (Channel[n]) per card voice n.
#pragma once

#include <cstdint>

#include "player/clock/tempo.h"
#include "player/replay/channel_sample.h"
#include "player/song/packed_cell.h"
#include "player/types.h"

namespace korvan {

class Replay : public Tempo {
public:
    using Tempo::Tempo;

    // Row processing (pattern_row.cpp): reads the next row of the current pattern, starts its
    // notes and moves the song position on.
    void process_patternrow();

    // The volume column (volume_column.cpp): acts once per row, after the instrument and before
    // the effect.
    void process_volume_effects(word i);

    // The effect column (effects.cpp): acts once when the row is read and again on every tick of
    // the row.
    void process_effects(word i);
    void DoTonePortamento(std::uint8_t i);
    void DoVibrato(std::uint8_t i);
    void DoTremolo(std::uint8_t i);

    // The extended effects, Exy (extended_effects.cpp): fine portamento, retrigger and fine volume
    // slides; process_effects hands every call of an E row over.
    void do_e_effects(std::uint8_t i);

    // The instruments' envelopes (envelopes.cpp), advanced at a fixed rate whatever the tempo.
    // One step of every playing channel's volume envelope, written to its voice.
    void Process_Vol_Env();
    // One step of every playing channel's panning envelope, written to its voice.
    void Process_Pan_Env();

    // Pitch (pitch.cpp): the period of the channel's current note (or its last note) on its
    // current sample.
    std::int32_t get_freq(word channel1) const;

    // The sample a channel plays (channel_sample.cpp): the record
    // insts[inst_no].sheader[smpno], or null when the channel has none,
    const sample_header* channel_sample(const Channel_Type& ch) const;
    // and that record when the sample can be started: it has a header and its data went to card
    // memory (the loader keeps decoded data exactly for those). Null otherwise.
    const sample_header* playable_sample(const Channel_Type& ch) const;

    // The three ways the effects hand a channel's state to its voice (voice_out.cpp).
    // UltraSetFrequency from the channel's period; row processing then leaves the frequency alone.
    void frequency_out(int i);
    // UltraSetDirectVolume with the channel output volume.
    void volume_out(int i);
    // UltraSetPanning with the channel's pan_val.
    void pan_out(int i);

    // The status record of the row just read, for the screen and whoever asks where the song is.
    void publish_row_status();
    // The panning each voice was last given (the channel records keep what is to come, which
    // reaches the voice only through a panning command or the envelope); start-up centres all.
    std::int16_t voice_pan[max_channels]{};

private:
    // Row processing's steps.
    PackedCell read_entry();
    std::uint8_t mapped_sample(const inst_header& ih, const Channel_Type& ch,
                               std::uint8_t s_note) const;
    void silence_instrument(Channel_Type& ch, int c);
    void take_instrument(Channel_Type& ch, int c, std::uint8_t n, std::uint8_t s_note);
    void take_note(Channel_Type& ch, int c, std::uint8_t s_note);
    void start_voice(const Channel_Type& ch, int c);
    void process_channel(int c);
    void move_to_order_position(word pos);

    // The effects' own steps.
    void volume_slide(word i, std::uint8_t para);
    void sample_offset(word i);
    void fine_portamento(std::uint8_t i, int direction);
    void retrigger(std::uint8_t i);
    void fine_volume_slide(std::uint8_t i, int direction);
    enum class Slide { down, up };
    void slide_volume(Channel_Type& ch, int i, Slide direction, int step);
    const inst_header* channel_instrument(const Channel_Type& ch) const;
};

} // namespace korvan
