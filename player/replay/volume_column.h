// The volume column: acts once per row, after the instrument and before the effect.
#pragma once

#include "player/types.h"

namespace korvan {

void process_volume_effects(word i);

} // namespace korvan
