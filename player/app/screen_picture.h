// Full-screen text images drawn at compile time from a readable picture: each row is written twice,
// once as the glyphs it shows and once as one colour letter per cell. A row of the wrong width, an
// unknown glyph or an unknown colour letter stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace korvan::picture {

inline constexpr int columns = 80;
inline constexpr int rows = 25;
using Image = std::array<std::uint8_t, columns * rows * 2>;

// Colour letters: the attribute byte of a cell (background in the high nibble).
constexpr std::uint8_t attribute_of(char letter) {
    switch (letter) {
    case '.': return 0x07; // light grey on black
    case 'W': return 0x0F; // bright white on black
    case 's': return 0x08; // dark grey on black: shadows
    case 'c': return 0x03; // cyan on black
    case 'C': return 0x0B; // light cyan on black
    case 'w': return 0x7F; // bright white on light grey
    case 'k': return 0x70; // black on light grey
    case 'g': return 0x78; // dark grey on light grey
    default: throw std::logic_error("unknown colour letter");
    }
}

// The code page 437 byte of a glyph of the pictures.
constexpr std::uint8_t cp437_of(char32_t glyph) {
    if (glyph >= 0x20 && glyph < 0x7F) return static_cast<std::uint8_t>(glyph);
    switch (glyph) {
    case U'▀': return 0xDF;
    case U'▄': return 0xDC;
    case U'█': return 0xDB;
    case U'▌': return 0xDD;
    case U'▐': return 0xDE;
    case U'·': return 0xFA;
    case U'∙': return 0xF9;
    case U'■': return 0xFE;
    default: throw std::logic_error("glyph without a code page 437 byte in the pictures");
    }
}

// Decodes the UTF-8 glyph at `text[at]` and moves `at` past it.
constexpr char32_t next_glyph(std::string_view text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text.at(i)); };
    unsigned char lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    char32_t glyph = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) glyph = (glyph << 6) | (byte(at + i) & 0x3F);
    at += static_cast<std::size_t>(length);
    return glyph;
}

// Writes `glyphs` with `colours` (one letter per glyph) into row `y` from column `x`.
constexpr void draw(Image& image, int x, int y, std::string_view glyphs, std::string_view colours) {
    std::size_t at = 0;
    for (char letter : colours) {
        if (x >= columns) throw std::logic_error("picture row too long");
        std::size_t cell = static_cast<std::size_t>(y * columns + x) * 2;
        image[cell] = cp437_of(next_glyph(glyphs, at));
        image[cell + 1] = attribute_of(letter);
        ++x;
    }
    if (at != glyphs.size()) throw std::logic_error("glyphs and colours differ in length");
}

// A whole row: exactly 80 glyphs and 80 colour letters.
constexpr void draw_row(Image& image, int y, std::string_view glyphs, std::string_view colours) {
    if (colours.size() != columns) throw std::logic_error("picture row is not 80 cells wide");
    draw(image, 0, y, glyphs, colours);
}

// Text in one colour, with the words in {braces} in another; `width` cells, padded with blanks.
constexpr void draw_text(Image& image, int x, int y, int width, std::string_view marked, char plain,
                         char highlighted) {
    int end = x + width;
    char colour = plain;
    std::size_t at = 0;
    while (at < marked.size()) {
        char32_t glyph = next_glyph(marked, at);
        if (glyph == U'{' || glyph == U'}') {
            colour = glyph == U'{' ? highlighted : plain;
            continue;
        }
        if (x >= end) throw std::logic_error("text wider than its field");
        std::size_t cell = static_cast<std::size_t>(y * columns + x) * 2;
        image[cell] = cp437_of(glyph);
        image[cell + 1] = attribute_of(colour);
        ++x;
    }
    for (; x < end; ++x) {
        std::size_t cell = static_cast<std::size_t>(y * columns + x) * 2;
        image[cell] = ' ';
        image[cell + 1] = attribute_of(plain);
    }
}

} // namespace korvan::picture
