// Text-mode routines: characters into screen cells, the cursor, and a cleared screen. Writes into
// video memory hold the processor: the host may take a picture of it from the clock's thread.
#include <cstring>

#include "player/app/dos_program.h"

namespace korvan {

namespace {
constexpr long screen_cells = 80 * 25;
constexpr std::size_t screen_bytes = screen_cells * 2;
} // namespace

void print_at(std::uint8_t* cells, const char* s, int xpos, int ypos, int length) {
    long cell = long{ypos} * 80 + xpos;
    for (int i = 0; i < length && s[i] != '\0'; ++i, ++cell) {
        // A field placed partly off the screen writes only the cells that exist.
        if (cell >= 0 && cell < screen_cells) cells[cell * 2] = static_cast<std::uint8_t>(s[i]);
    }
}

void DosProgram::myprint(const char* s, std::int16_t xpos, std::int16_t ypos,
                         std::int16_t length) const {
    pc::Cpu::Hold hold(cpu());
    print_at(dos.video_memory(), s, xpos, ypos, length);
}

void DosProgram::gotoxy(std::uint8_t x, std::uint8_t y) const {
    dos.bios_set_cursor(y, x);
}

void DosProgram::cls() const {
    dos.bios_set_mode(3);
}

void DosProgram::show_image(const std::uint8_t* image) const {
    pc::Cpu::Hold hold(cpu());
    std::memcpy(screen, image, screen_bytes);
}

} // namespace korvan
