// What a DOS program of the player's kind calls on: port input and output, the interrupt flag, the
// interrupt vectors, text video memory and the BIOS video services, the console, the keyboard and
// the shell. The player is written against these alone, exactly as for the real machine; each
// Platform is bound to the one machine the program runs on.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace dos {

using InterruptHandler = pc::InterruptHandler;

class Platform {
public:
    explicit Platform(pc::Machine& machine) : machine_(machine) {}

    pc::Machine& machine() const { return machine_; }

    void outp(unsigned port, std::uint8_t value) const {
        machine_.bus.out8(static_cast<std::uint16_t>(port), value);
    }
    void outpw(unsigned port, std::uint16_t value) const {
        machine_.bus.out16(static_cast<std::uint16_t>(port), value);
    }
    std::uint8_t inp(unsigned port) const {
        return machine_.bus.in8(static_cast<std::uint16_t>(port));
    }

    // The processor's interrupt flag (CLI and STI).
    void disable_interrupts() const { machine_.cpu.disable_interrupts(); }
    void enable_interrupts() const { machine_.cpu.enable_interrupts(); }

    InterruptHandler get_vector(std::uint8_t number) const {
        pc::Cpu::Hold hold(machine_.cpu);
        return machine_.vectors.get(number);
    }
    void set_vector(std::uint8_t number, InterruptHandler handler) const {
        pc::Cpu::Hold hold(machine_.cpu);
        machine_.vectors.set(number, handler);
    }

    // Colour text video memory (the 4000 bytes at 0xB8000).
    std::uint8_t* video_memory() const { return machine_.screen.memory(); }

    // BIOS video services, interrupt 10h: AH = 00h, 0Fh, 02h and 03h on page 0.
    void bios_set_mode(std::uint8_t mode) const {
        pc::Cpu::Hold hold(machine_.cpu); // the host may take a picture of video memory meanwhile
        machine_.screen.set_mode(mode);
    }
    std::uint8_t bios_get_mode() const { return machine_.screen.mode(); }
    void bios_set_cursor(int row, int column) const {
        pc::Cpu::Hold hold(machine_.cpu);
        machine_.screen.set_cursor(row, column);
    }
    int bios_cursor_row() const { return machine_.screen.cursor_row(); }
    int bios_cursor_column() const { return machine_.screen.cursor_column(); }

    // Console output (code page 437 text), as printf writes it.
    void console_write(std::string_view cp437_text) const { machine_.console_write(cp437_text); }
    int console_printf(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // kbhit() may wait a few milliseconds for a key, so that a polling loop does not burn the
    // processor.
    bool kbhit() const;
    int getch() const;

    // The value of an environment variable, or nullptr when the environment has none.
    const char* getenv(std::string_view name) const;

    // Runs the user's command interpreter and waits for it to end; the result is its exit status,
    // or -1 when it could not be started.
    int spawn_shell() const;

private:
    pc::Machine& machine_;
};

// A long run of port writes, such as a sample upload, made with interrupts disabled: the writes
// reach the ports exactly as outp and outpw would make them, in order, but cost less each. A port
// read must not come while the run lasts.
class OutputRun {
public:
    explicit OutputRun(const Platform& platform) : run_(platform.machine().bus) {}
    void outp(unsigned port, std::uint8_t value) {
        run_.out8(static_cast<std::uint16_t>(port), value);
    }
    void outpw(unsigned port, std::uint16_t value) {
        run_.out16(static_cast<std::uint16_t>(port), value);
    }

private:
    pc::PortBus::WriteRun run_;
};

} // namespace dos
