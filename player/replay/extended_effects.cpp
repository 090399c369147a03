// The extended effects (Exy): fine portamento, retrigger and fine volume slides; process_effects
// hands every call of an E row over.
#include "player/replay/replay.h"
#include "player/song/effect_names.h"

namespace korvan {

// E1 and E2 store the whole parameter byte and read back its low nibble.
void Replay::fine_portamento(std::uint8_t i, int direction) {
    Channel_Type& ch = Channel[i];
    int y = ch.param & 0x0F;
    if (y != 0) {
        ch.last_param = ch.param;
    } else {
        y = ch.last_param & 0x0F;
    }
    move_period(ch, direction * y * 4);
    frequency_out(i);
    ch.effect = no_effect;
}

// Counts calls of the effect routine, not ticks (kept as the player has it): a note row loads the
// count, so the first restart comes on the count's call.
void Replay::retrigger(std::uint8_t i) {
    Channel_Type& ch = Channel[i];
    std::uint8_t y = ch.param & 0x0F;
    if (y == 0) return;
    ch.ret_count = static_cast<std::uint8_t>(ch.ret_count - 1);
    if (ch.ret_count != 0) return;
    ch.ret_count = y;
    const sample_header* s = playable_sample(ch);
    if (s == nullptr) return;
    SampleStart st = sample_start(*s);
    UltraRestartVoice(i, st.begin, st.start, st.end, st.mode, start_volume(ch), st.is_16);
}

void Replay::fine_volume_slide(std::uint8_t i, int direction) {
    Channel_Type& ch = Channel[i];
    if ((ch.param & 0x0F) != 0) ch.last_param = ch.param;
    int v = ch.volume + direction * (ch.last_param & 0x0F);
    if (direction > 0 && v > 64) v = 64;
    if (direction < 0 && v < 0) v = 0;
    ch.volume = static_cast<std::int16_t>(v);
    volume_out(i);
    ch.effect = no_effect;
}

void Replay::do_e_effects(std::uint8_t i) {
    if (i >= max_channels) return;
    switch (Channel[i].param >> 4) {
    case fx::ext::fine_porta_up: fine_portamento(i, -1); break;
    case fx::ext::fine_porta_down: fine_portamento(i, +1); break;
    case fx::ext::retrigger: retrigger(i); break;
    case fx::ext::fine_volume_up: fine_volume_slide(i, +1); break;
    case fx::ext::fine_volume_down: fine_volume_slide(i, -1); break;
    // Glissando, waveforms, fine-tune, pattern loop, note cut and delay, pattern delay: not
    // supported, and dispatched again on every call to no effect.
    default: break;
    }
}

} // namespace korvan
