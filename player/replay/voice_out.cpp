// The three ways the effects hand a channel's state to its voice.
#include "player/replay/pitch.h"
#include "player/replay/replay.h"

namespace korvan {

void Replay::frequency_out(int i) {
    UltraSetFrequency(i, static_cast<dword>(GetFreq2(Channel[i].period)));
    replay_freq = 0;
}

void Replay::volume_out(int i) {
    UltraSetDirectVolume(i, channel_output_volume(Channel[i]));
}

void Replay::pan_out(int i) {
    voice_pan[i] = Channel[i].pan_val;
    UltraSetPanning(i, Channel[i].pan_val);
}

} // namespace korvan
