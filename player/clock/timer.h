// The playback clock: the timer interrupt that schedules envelopes, ticks and rows.
#pragma once

#include <cstdint>

#include "pc/dos.h"
#include "player/replay/replay.h"
#include "player/types.h"

namespace korvan {

// The BIOS user timer-tick vector, on which the clock's routine sits.
inline constexpr std::uint8_t user_tick_vector = 0x1C;

class Clock : public Replay {
public:
    explicit Clock(pc::Machine& machine) : Replay(machine) { Pause_Timer_Var.belong_to(cpu()); }

    double wticks = 0.0;
    dos::InterruptHandler prev_int_1c{};
    std::uint8_t volticks = 0;
    Shared<std::uint8_t> Pause_Timer_Var;

    // Counter 0 of the timer chip counting `reload` input clocks (0 counts 65536) per interrupt,
    // from the end of the period that runs.
    void program_counter0(std::uint16_t reload);
    // `routine` on the user tick vector (the old one kept for reset_timer), with counter 0 at
    // `reload`.
    void install_timer(dos::InterruptHandler routine, std::uint16_t reload);

    void init_timer();
    void reset_timer();
    void Pause_Timer();
    void Continue_Timer();
    void timer_rtn();
    void Process_Envelopes();
    void Process_TickEffects();
    void Process_Row();
};

} // namespace korvan
