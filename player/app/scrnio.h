// Text-mode routines: characters into screen cells, the cursor, and a cleared screen.
#pragma once

#include <cstdint>

namespace korvan {

// Colour text video memory, for whole-screen copies.
extern std::uint8_t* screen;

// Writes the characters of `s` into consecutive cells from column `xpos` of row `ypos`, at most
// `length` of them; attributes stay, nothing is padded, and a long text runs on into the next row.
void myprint(const char* s, std::int16_t xpos, std::int16_t ypos, std::int16_t length);
// Moves the cursor to column `x` of row `y`.
void gotoxy(std::uint8_t x, std::uint8_t y);
// Text mode 3: an empty 80 x 25 screen with the cursor at the top left.
void cls();

} // namespace korvan
