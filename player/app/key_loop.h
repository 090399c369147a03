// The keyboard loop of the playing screen: volume, skip, information screen, shell and quit.
#pragma once

#include <cstdint>

namespace korvan {

// Escape, the byte that ends the loop.
inline constexpr std::uint8_t escape_key = 27;

// Carries out one key byte of the table; bytes that are no command (upper-case letters, the two
// bytes of an extended key, Escape itself) change nothing.
void do_key(std::uint8_t chchar);

// Polls the keyboard and redraws the status fields after every row, until Escape. The song plays
// meanwhile in the timer interrupt.
void key_loop();

} // namespace korvan
