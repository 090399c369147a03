#include "player/app/scrnio.h"

#include "pc/dos.h"

namespace korvan {

std::uint8_t* screen = dos::video_memory();

namespace {
constexpr long screen_cells = 80 * 25;
}

void myprint(const char* s, std::int16_t xpos, std::int16_t ypos, std::int16_t length) {
    std::uint8_t* video = dos::video_memory();
    long cell = long{ypos} * 80 + xpos;
    for (int i = 0; i < length && s[i] != '\0'; ++i, ++cell) {
        // A field placed partly off the screen writes only the cells that exist.
        if (cell >= 0 && cell < screen_cells) video[cell * 2] = static_cast<std::uint8_t>(s[i]);
    }
}

void gotoxy(std::uint8_t x, std::uint8_t y) {
    dos::bios_set_cursor(y, x);
}

void cls() {
    dos::bios_set_mode(3);
}

} // namespace korvan
