// The effect column: acts once when the row is read and again on every tick of the row.
#include "player/replay/effects.h"

#include "player/replay/replay.h"
#include "player/song/effect_names.h"

namespace korvan {

const std::int16_t VibratoTable[64] = {
    0,    24,   49,   74,   97,   120,  141,  161,  180,  197,  212,  224,  235,  244,  250,  253,
    255,  253,  250,  244,  235,  224,  212,  197,  180,  161,  141,  120,  97,   74,   49,   24,
    0,    -24,  -49,  -74,  -97,  -120, -141, -161, -180, -197, -212, -224, -235, -244, -250, -253,
    -255, -253, -250, -244, -235, -224, -212, -197, -180, -161, -141, -120, -97,  -74,  -49,  -24,
};

namespace {

// One parameter memory per channel, shared by every effect that has one: a zero parameter picks
// up whatever any of them stored last (kept as the player has it).
std::uint8_t param_with_memory(Channel_Type& ch) {
    if (ch.param != 0) {
        ch.last_param = ch.param;
        return ch.param;
    }
    return static_cast<std::uint8_t>(ch.last_param);
}

void advance_phase(Channel_Type& ch) {
    ch.vibpos = static_cast<std::int32_t>(static_cast<std::uint32_t>(ch.vibpos) +
                                          static_cast<std::uint32_t>(ch.vib_rate));
}

std::int32_t wave_at_phase(const Channel_Type& ch) {
    return VibratoTable[(ch.vibpos >> 2) & 63];
}

void set_depth_and_rate(Channel_Type& ch, std::uint8_t para) {
    if ((para & 0x0F) != 0) ch.vib_depth = para & 0x0F;
    if ((para & 0xF0) != 0) ch.vib_rate = para >> 4;
}

} // namespace

// A high nibble slides up (the low nibble is then ignored), else the low nibble slides down.
void Replay::volume_slide(word i, std::uint8_t para) {
    Channel_Type& ch = Channel[i];
    if (para <= 0x0F) {
        ch.volume = static_cast<std::int16_t>(ch.volume - para < 0 ? 0 : ch.volume - para);
    } else {
        int v = ch.volume + (para >> 4);
        ch.volume = static_cast<std::int16_t>(v > 64 ? 64 : v);
    }
    volume_out(i);
}

void Replay::sample_offset(word i) {
    Channel_Type& ch = Channel[i];
    if (const sample_header* s = playable_sample(ch)) {
        SampleStart st = sample_start(*s);
        // No memory: parameter 0 starts from the sample's beginning.
        dword begin = st.begin + dword{ch.param} * 256;
        UltraPrimeVoice(i, begin, st.start, st.end, st.mode, start_volume(ch), st.is_16);
        frequency_out(i);
    } else {
        UltraStopVoice(i); // nothing to play: the channel falls silent
        replay_freq = 0;
    }
    replay_note = 0;
    ch.effect = no_effect;
}

void Replay::DoTonePortamento(std::uint8_t i) {
    Channel_Type& ch = Channel[i];
    // Kept to 8 bits: 0x40 never moves.
    const auto speed = static_cast<std::uint8_t>(param_with_memory(ch) * 4);
    std::int64_t dtp = std::int64_t{ch.period} - ch.dest_period;
    std::int64_t distance = dtp < 0 ? -dtp : dtp;
    if (dtp == 0 || speed > distance) {
        ch.period = ch.dest_period;
    } else {
        move_period(ch, dtp > 0 ? -speed : speed);
    }
}

// Vibrato and tremolo move period and volume themselves, and the change stays after the row (kept
// as the player has it); both share one phase, depth and rate.
void Replay::DoVibrato(std::uint8_t i) {
    Channel_Type& ch = Channel[i];
    std::int64_t d = ((wave_at_phase(ch) * std::int64_t{ch.vib_depth}) >> 7) * 4;
    move_period(ch, d);
    advance_phase(ch);
}

void Replay::DoTremolo(std::uint8_t i) {
    Channel_Type& ch = Channel[i];
    std::int64_t v = ch.volume + ((wave_at_phase(ch) * std::int64_t{ch.vib_depth}) >> 6);
    ch.volume = static_cast<std::int16_t>(v < 0 ? 0 : v > 64 ? 64 : v);
    advance_phase(ch);
}

void Replay::process_effects(word i) {
    if (i >= max_channels) return; // channels from 32 up are not played
    Channel_Type& ch = Channel[i];
    const auto ci = static_cast<std::uint8_t>(i);
    switch (ch.effect) {
    case fx::porta_up:
    case fx::porta_down: {
        std::uint8_t step = param_with_memory(ch);
        move_period(ch, ch.effect == fx::porta_up ? -std::int64_t{step} : std::int64_t{step});
        frequency_out(i);
        break;
    }
    case fx::tone_porta:
        DoTonePortamento(ci);
        frequency_out(i);
        break;
    case fx::vibrato:
        set_depth_and_rate(ch, param_with_memory(ch));
        DoVibrato(ci);
        frequency_out(i);
        break;
    case fx::tone_porta_volume_slide: {
        // One parameter serves as the portamento speed and the slide.
        std::uint8_t para = param_with_memory(ch);
        DoTonePortamento(ci);
        if (Actual_Tick == 0) volume_slide(i, para);
        frequency_out(i);
        break;
    }
    case fx::vibrato_volume_slide:
        volume_slide(i, param_with_memory(ch));
        DoVibrato(ci);
        frequency_out(i);
        break;
    case fx::tremolo:
        set_depth_and_rate(ch, param_with_memory(ch));
        DoTremolo(ci);
        volume_out(i);
        break;
    case fx::set_panning: // not one-shot: the same panning again on every call of the row
        ch.pan_val = static_cast<std::int16_t>(param_with_memory(ch) >> 2);
        pan_out(i);
        break;
    case fx::sample_offset: sample_offset(i); break;
    case fx::volume_slide: volume_slide(i, param_with_memory(ch)); break;
    case fx::position_jump:
        Songpos = ch.param;
        Break_The_Pattern = 1;
        ch.effect = no_effect;
        break;
    case fx::set_volume:
        if (ch.param <= 64) {
            ch.volume = ch.param;
            volume_out(i);
        }
        ch.effect = no_effect;
        break;
    case fx::pattern_break: // the row number in the parameter is not used: a break always starts at
                            // row 0
        Break_The_Pattern = 1;
        Songpos += 1;
        ch.effect = no_effect;
        break;
    case fx::extended: do_e_effects(ci); break;
    case fx::speed_tempo:
        // Stored one below the musical value; parameter 0 gives speed 255.
        if (ch.param >= 0x20) {
            Set_BPM(static_cast<word>(ch.param - 1));
        } else {
            Set_Speed(static_cast<word>(ch.param - 1));
        }
        ch.effect = no_effect;
        break;
    default: break; // 0xFF, arpeggio (0) and numbers from 0x10 up do nothing
    }
}

} // namespace korvan
