// The stand-in PC: a machine with its processor, port bus, timer chip, vector table, text screen,
// keyboard and the sound card, and the one clock that drives them. Each machine is a value of its
// own: several may run at once, each on its own thread.
//
// Machine time advances only with the sound: whoever consumes audio asks for frames, and the
// machine renders the card up to the next timer interrupt, runs the interrupt, and so on. Real-time
// play and offline rendering are the same loop; nothing in it reads the wall clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bus.h"
#include "pc/card/gf1_card.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/shell.h"
#include "pc/text_screen.h"
#include "pc/timer_chip.h"
#include "pc/vectors.h"

namespace pc {

struct MachineConfig {
    std::uint16_t card_base = 0x220; // where the card's ports sit, as its jumpers would set it
};

class Machine {
public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Everything back to power-on: devices fresh, card memory cleared, time 0, vectors as the BIOS
    // leaves them, screen in mode 3. Must not be called while another thread runs the machine.
    void power_on(const MachineConfig& config);

    mutable Cpu cpu; // held by const readers too
    PortBus bus{cpu};
    TimerChip timer;
    VectorTable vectors;
    TextScreen screen;
    Keyboard keyboard;
    // How the host hands the terminal to a shell and back; nothing to hand over unless set.
    ShellHandover shell;
    // The DOS environment the programs find, NAME=value each; empty unless the host fills it.
    std::vector<std::string> environment;
    Gf1Card& card() { return *card_; }

    // Console output of the programs (code page 437). It goes to standard output as UTF-8, or into
    // video memory at the cursor while the text screen is what the user sees.
    void console_write(std::string_view cp437_text);
    // Where the console's lines go when the screen is not shown (standard output unless set;
    // nullptr: nowhere).
    void set_console_file(std::FILE* file) { console_file_ = file; }
    void set_console_on_screen(bool on) { console_on_screen_ = on; }
    bool console_on_screen() const { return console_on_screen_; }

    // The clock. Renders `frames` stereo frames at `rate` Hz into `out` and runs every timer
    // interrupt that falls due in between, at its exact place among the frames.
    void run(float* out, std::size_t frames, unsigned rate);
    // Frames at `rate` from now up to the frame after which the next timer interrupt runs: run()
    // with exactly this many ends with that interrupt. At least 1.
    std::size_t frames_to_next_interrupt(unsigned rate) const;
    // Machine time in timer-chip input clocks.
    std::uint64_t time_clocks() const;
    std::uint64_t interrupts_run() const { return interrupts_run_; }
    // Called on the clock's thread right after every timer interrupt, holding the processor: how
    // the host learns that the interrupt may have news for the foreground. The clock never waits
    // for the foreground: the observer must not either.
    void set_interrupt_observer(std::function<void()> observer);

private:
    std::unique_ptr<Gf1Card> card_;
    bool console_on_screen_ = false;
    std::FILE* console_file_ = stdout;
    // Time in units of 1 / (input clock x rate) seconds, so that frames and timer periods both
    // count exactly.
    unsigned rate_ = 0;
    std::uint64_t units_ = 0;
    std::uint64_t next_interrupt_units_ = 0;
    std::uint64_t interrupts_run_ = 0;
    std::function<void()> interrupt_observer_;

    // The time reached and the next interrupt, counted in the units of `rate` (the time is kept
    // when the rate changes; only the unit does).
    struct Timeline {
        std::uint64_t now, next_interrupt;
    };
    Timeline timeline_at(unsigned rate) const;
    // Whole frames from `now` until the interrupt is due (0 when it is due already).
    static std::uint64_t frames_until_interrupt(const Timeline& t);
};

} // namespace pc
