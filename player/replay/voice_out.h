// The three ways the effects hand a channel's state to its voice.
#pragma once

#include <cstdint>

namespace korvan {

// UltraSetFrequency from the channel's period; row processing then leaves the frequency alone.
void frequency_out(int i);
// UltraSetDirectVolume with the channel output volume.
void volume_out(int i);
// UltraSetPanning with the channel's pan_val.
void pan_out(int i);

} // namespace korvan
