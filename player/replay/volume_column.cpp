// The volume column: acts once per row, after the instrument and before the effect.
#include "player/replay/replay.h"
#include "player/song/effect_names.h"

namespace korvan {

// Down slides stop at 0 and up slides at 64, whatever the step: an up slide of 0 still brings a
// sample's default volume above 64 down to 64. Neither touches the other end.
void Replay::slide_volume(Channel_Type& ch, int i, Slide direction, int step) {
    int v = direction == Slide::up ? ch.volume + step : ch.volume - step;
    if (direction == Slide::down && v < 0) v = 0;
    if (direction == Slide::up && v > 64) v = 64;
    ch.volume = static_cast<std::int16_t>(v);
    volume_out(i);
    ch.veffect = 0;
}

void Replay::process_volume_effects(word i) {
    if (i >= max_channels) return;
    Channel_Type& ch = Channel[i];
    const int v = ch.veffect;
    const int p = v & 0x0F;
    const int command = v >> 4;
    if (fx::vol::sets_volume(ch.veffect)) {
        ch.volume = static_cast<std::int16_t>(fx::vol::volume_of(ch.veffect));
        volume_out(i); // veffect keeps its value
    } else if (command == fx::vol::slide_down) {
        slide_volume(ch, i, Slide::down, 4 * p);
    } else if (command == fx::vol::slide_up) {
        slide_volume(ch, i, Slide::up, 4 * p);
    } else if (command == fx::vol::fine_down) {
        slide_volume(ch, i, Slide::down, p);
    } else if (command == fx::vol::fine_up) {
        slide_volume(ch, i, Slide::up, p);
    } else if (fx::vol::sets_panning(ch.veffect)) {
        ch.pan_val = static_cast<std::int16_t>(4 * p);
        pan_out(i);
        ch.veffect = 0;
    } else if (command == fx::vol::panning_left) {
        ch.pan_val = static_cast<std::int16_t>(ch.pan_val - p > 0 ? ch.pan_val - p : 0);
        pan_out(i);
        ch.veffect = 0;
    } else if (command == fx::vol::panning_right) {
        ch.pan_val = static_cast<std::int16_t>(ch.pan_val + p < 64 ? ch.pan_val + p : 64);
        pan_out(i);
        ch.veffect = 0;
    }
    // 0x51..0x5F, vibrato (0xA0..0xBF) and tone portamento (0xF0..0xFF) are not supported.
}

} // namespace korvan
