// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The glyph shown for a byte in a text-mode cell (0x00 shows blank, 0x01 a smiley, ...).
char32_t cp437_glyph(unsigned char c);

// UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t code_point);

// Console text in code page 437 as UTF-8; line feeds, carriage returns and tabs stay controls.
std::string cp437_to_utf8(std::string_view text);

} // namespace pc
