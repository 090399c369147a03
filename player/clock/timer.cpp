#include "player/clock/timer.h"

namespace korvan {

namespace {

constexpr unsigned pit_control = 0x43;
constexpr unsigned pit_counter0 = 0x40;
constexpr std::uint8_t counter0_square_wave = 0x36; // counter 0, low then high byte, mode 3
// 1193182 / 11697: about 102.0075 interrupts a second, whatever the song's tempo.
constexpr std::uint16_t playing_reload = 0x2DB1;

} // namespace

void Clock::program_counter0(std::uint16_t reload) {
    dos.outp(pit_control, counter0_square_wave);
    dos.outp(pit_counter0, static_cast<std::uint8_t>(reload & 0xFF));
    dos.outp(pit_counter0, static_cast<std::uint8_t>(reload >> 8));
}

void Clock::install_timer(dos::InterruptHandler routine, std::uint16_t reload) {
    prev_int_1c = dos.get_vector(user_tick_vector);
    program_counter0(reload);
    dos.set_vector(user_tick_vector, routine);
}

void Clock::init_timer() {
    wticks = 0.0;
    volticks = 0;
    install_timer(pc::handler_of<&Clock::timer_rtn>(this), playing_reload);
}

void Clock::reset_timer() {
    program_counter0(0); // 65536: the BIOS's 18.2 a second
    dos.set_vector(user_tick_vector, prev_int_1c);
}

void Clock::Pause_Timer() {
    Pause_Timer_Var = 1;
}

void Clock::Continue_Timer() {
    Pause_Timer_Var = 0;
}

void Clock::Process_Envelopes() {
    Process_Pan_Env();
    if (volticks < 1) {
        ++volticks;
    } else {
        volticks = 0;
        Process_Vol_Env();
    }
}

void Clock::Process_TickEffects() {
    // Channels from 32 up are read with their rows but never sounded: no effects either.
    for (int i = 0; i < playing_channels(); ++i) process_effects(static_cast<word>(i));
}

void Clock::Process_Row() {
    process_patternrow();
}

// At most one tick per interrupt; the accumulator keeps the remainder, so the mean tick rate is
// exact. The previous handler is not called.
void Clock::timer_rtn() {
    if (Pause_Timer_Var == 1) return;
    Process_Envelopes();
    wticks = wticks + 1.0;
    if (wticks > ticks_to_wait) {
        wticks = wticks - ticks_to_wait;
        Process_TickEffects();
        Actual_Tick = static_cast<std::int16_t>(Actual_Tick + 1);
        if (Actual_Tick > static_cast<std::int16_t>(Speed.load())) {
            Actual_Tick = 0;
            Process_Row();
        }
    }
}

} // namespace korvan
