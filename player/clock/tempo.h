// The tempo state of the playback clock. BPM and Speed hold one less than the song's values.
#pragma once

#include <cstdint>

#include "player/types.h"

namespace korvan {

extern double ticks_to_wait;
extern double TBPM;
extern Shared<std::uint8_t> BPM;
extern Shared<std::uint8_t> Speed;
extern std::int16_t Actual_Tick;

void Set_Timer_Defaults();
void SetTimer(word bpms, word speedy);
void Set_BPM(word bpms);
void Set_Speed(word speedy);

} // namespace korvan
