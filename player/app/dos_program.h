// The player as a program on the stand-in PC, at its lowest: the platform it calls on, its
// text-mode routines (scrnio.cpp) and its numbered errors (korerror.cpp). Every part of the player
// builds on this, one layer on the next, so that one player is one value on one machine.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace korvan {

// A numbered error: the player cannot go on with the song. Its message is on the console already.
struct FatalError {
    std::int32_t number;
};

// Writes up to `length` characters of `s` into the cells of a text screen image from column `xpos`
// of row `ypos`, as myprint writes them into video memory.
void print_at(std::uint8_t* cells, const char* s, int xpos, int ypos, int length);

class DosProgram {
public:
    explicit DosProgram(pc::Machine& machine) : dos(machine), screen(dos.video_memory()) {}
    DosProgram(const DosProgram&) = delete;
    DosProgram& operator=(const DosProgram&) = delete;

    dos::Platform dos;
    // The processor of the machine: what the variables shared with the interrupt hold.
    pc::Cpu& cpu() const { return dos.machine().cpu; }

    // Text mode.
    // Colour text video memory, for whole-screen copies.
    std::uint8_t* screen;
    // Writes the characters of `s` into consecutive cells from column `xpos` of row `ypos`, at
    // most `length` of them; attributes stay, nothing is padded, and a long text runs on into the
    // next row.
    void myprint(const char* s, std::int16_t xpos, std::int16_t ypos, std::int16_t length) const;
    // Moves the cursor to column `x` of row `y`.
    void gotoxy(std::uint8_t x, std::uint8_t y) const;
    // Text mode 3: an empty 80 x 25 screen with the cursor at the top left.
    void cls() const;
    // A whole screen image (4000 bytes) into video memory.
    void show_image(const std::uint8_t* image) const;

    // Prints the numbered message (0 to 5) on the console and ends the player's work: FatalError
    // leaves whatever called, and the program ends with status 1.
    [[noreturn]] void korerror(std::int32_t errornumber) const;
};

} // namespace korvan
