// The full replay's clock: the timer chip counts out each tick, 2.5 / BPM seconds. Its reload is
// reprogrammed as the tempo changes and corrected for rounding, so that the ticks keep the exact
// tempo on average.
#include <algorithm>
#include <cmath>

#include "pc/dos.h"
#include "player/clock/timer.h"
#include "player/full/full_player.h"
#include "player/full/full_state.h"
#include "player/gf1/gus.h"

namespace korvan::full {

namespace {

constexpr double input_clock_hz = 1193182.0;
constexpr double longest_period = 60000.0; // clocks: reloads stay well inside 16 bits

// Times in timer-chip clocks since the song's first tick. The chip takes a new reload at the end of
// the period that runs, so the one written at an interrupt sets the period after the next.
struct ClockState {
    double ideal_next = 0; // when the next interrupt should come
    double next = 0;       // when it will come
    std::uint32_t reload = 0;
    int interrupts_per_tick = 1;
    int interrupts_left = 1;
};
ClockState clock_state;

double tick_clocks() {
    return input_clock_hz * tick_seconds();
}

void program(std::uint32_t reload) {
    program_counter0(static_cast<std::uint16_t>(reload));
    clock_state.reload = reload;
}

double interrupt_clocks() {
    return tick_clocks() / clock_state.interrupts_per_tick;
}

void choose_division() {
    clock_state.interrupts_per_tick = static_cast<int>(std::ceil(tick_clocks() / longest_period));
}

} // namespace

void init_full_timer() {
    clock_state = ClockState{};
    choose_division();
    clock_state.interrupts_left = clock_state.interrupts_per_tick;
    const double period = interrupt_clocks();
    clock_state.ideal_next = period;
    clock_state.next = std::round(period);
    clock_state.reload = static_cast<std::uint32_t>(clock_state.next);
    install_timer(&full_timer_rtn, static_cast<std::uint16_t>(clock_state.reload));
}

void full_timer_rtn() {
    if (Pause_Timer_Var == 1) return;
    ClockState& s = clock_state;
    // This interrupt is the one due at s.next; the chip already counts the period after it.
    const double now = s.next, ideal_now = s.ideal_next;
    s.next = now + s.reload;
    if (--s.interrupts_left <= 0) {
        replay_tick();
        choose_division();
        s.interrupts_left = s.interrupts_per_tick;
    }
    const double period = interrupt_clocks();
    s.ideal_next = ideal_now + period;
    const double wanted = s.ideal_next + period - s.next;
    auto reload = static_cast<std::uint32_t>(std::clamp(std::round(wanted), 1.0, 65535.0));
    if (reload != s.reload) program(reload);
}

void start_playback() {
    prepare_song();
    for (int v = 0; v < 32; ++v) UltraSetPanning(v, 32);
    replay_tick(); // the first row sounds at once
    init_full_timer();
    speaker_on();
}

} // namespace korvan::full
