#include "player/clock/tempo.h"

#include <limits>

namespace korvan {

// Interrupts per tick: 255 / BPM. A stored BPM of 0 never lets a tick fall due.
void Tempo::recompute_tick_length() {
    TBPM = static_cast<double>(BPM.load());
    ticks_to_wait = TBPM > 0.0 ? 510.0 / (TBPM * 2.0) : std::numeric_limits<double>::infinity();
}

// The setters store what they are given: callers pass one below the song's values.
void Tempo::Set_Timer_Defaults() {
    BPM = 125;
    Speed = 6;
    Actual_Tick = 0;
    Row = 0;
    recompute_tick_length();
}

void Tempo::SetTimer(word bpms, word speedy) {
    BPM = static_cast<std::uint8_t>(bpms);
    Speed = static_cast<std::uint8_t>(speedy);
    recompute_tick_length();
}

void Tempo::Set_BPM(word bpms) {
    BPM = static_cast<std::uint8_t>(bpms);
    recompute_tick_length();
}

void Tempo::Set_Speed(word speedy) {
    Speed = static_cast<std::uint8_t>(speedy);
    recompute_tick_length();
}

} // namespace korvan
