#include "player/replay/voice_out.h"

#include "player/gf1/gus.h"
#include "player/replay/channel.h"
#include "player/replay/channel_sample.h"
#include "player/replay/pitch.h"

namespace korvan {

void frequency_out(int i) {
    UltraSetFrequency(i, static_cast<dword>(GetFreq2(Channel[i].period)));
    replay_freq = 0;
}

void volume_out(int i) {
    UltraSetDirectVolume(i, channel_output_volume(Channel[i]));
}

void pan_out(int i) {
    UltraSetPanning(i, Channel[i].pan_val);
}

} // namespace korvan
