// The full replay's clock: the timer chip counts out each tick, 2.5 / BPM seconds. Its reload is
// reprogrammed as the tempo changes and corrected for rounding, so that the ticks keep the exact
// tempo on average.
#include <algorithm>
#include <cmath>

#include "player/full/full_player.h"

namespace korvan::full {

namespace {

constexpr double input_clock_hz = 1193182.0;
constexpr double longest_period = 60000.0; // clocks: reloads stay well inside 16 bits

} // namespace

double FullReplay::tick_clocks() const {
    return input_clock_hz * tick_seconds();
}

void FullReplay::program(std::uint32_t reload) {
    program_counter0(static_cast<std::uint16_t>(reload));
    clock_state.reload = reload;
}

double FullReplay::interrupt_clocks() const {
    return tick_clocks() / clock_state.interrupts_per_tick;
}

void FullReplay::choose_division() {
    clock_state.interrupts_per_tick = static_cast<int>(std::ceil(tick_clocks() / longest_period));
}

void FullReplay::init_full_timer() {
    clock_state = ClockState{};
    choose_division();
    clock_state.interrupts_left = clock_state.interrupts_per_tick;
    const double period = interrupt_clocks();
    clock_state.ideal_next = period;
    clock_state.next = std::round(period);
    clock_state.reload = static_cast<std::uint32_t>(clock_state.next);
    install_timer(pc::handler_of<&FullReplay::full_timer_rtn>(this),
                  static_cast<std::uint16_t>(clock_state.reload));
}

void FullReplay::full_timer_rtn() {
    if (Pause_Timer_Var == 1) return;
    ClockState& s = clock_state;
    // This interrupt is the one due at s.next; the chip already counts the period after it.
    const double now = s.next, ideal_now = s.ideal_next;
    s.next = now + s.reload;
    if (--s.interrupts_left <= 0) {
        replay_tick((now - s.last_tick) / input_clock_hz);
        s.last_tick = now;
        choose_division();
        s.interrupts_left = s.interrupts_per_tick;
    }
    const double period = interrupt_clocks();
    s.ideal_next = ideal_now + period;
    const double wanted = s.ideal_next + period - s.next;
    auto reload = static_cast<std::uint32_t>(std::clamp(std::round(wanted), 1.0, 65535.0));
    if (reload != s.reload) program(reload);
}

void FullReplay::start_full_playback() {
    prepare_song();
    for (int v = 0; v < 32; ++v) UltraSetPanning(v, 32);
    replay_tick(); // the first row sounds at once
    init_full_timer();
    speaker_on();
}

} // namespace korvan::full
