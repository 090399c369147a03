// Colour text video memory (80 x 25 cells of character and attribute) and the BIOS video services
// that the programs use: set mode, read mode, set and read the cursor, and teletype output.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

class TextScreen {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;
    static constexpr int bytes = columns * rows * 2;

    TextScreen() { set_mode(3); }

    // The 4000 bytes of video memory: cell (x, y) at y * 160 + x * 2, character then attribute.
    std::uint8_t* memory() { return memory_.data(); }
    const std::uint8_t* memory() const { return memory_.data(); }
    std::uint8_t character(int x, int y) const { return memory_[cell(x, y)]; }
    std::uint8_t attribute(int x, int y) const { return memory_[cell(x, y) + 1]; }

    // BIOS video services (interrupt 10h). Mode 3 blanks every cell (light grey on black) and homes
    // the cursor; the cursor is kept for page 0 only, the one page the programs use.
    void set_mode(std::uint8_t mode);
    std::uint8_t mode() const { return mode_; }
    void set_cursor(int row, int column);
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }

    // Console output at the cursor, as DOS writes it: a line feed starts the next line (the C
    // library's text mode adds the carriage return), the screen scrolls up at the bottom.
    void teletype(std::string_view cp437_text);

    // Counts every change, so that a presenter can tell when to redraw.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

private:
    static constexpr int cell(int x, int y) { return (y * columns + x) * 2; }
    void scroll_up();

    std::array<std::uint8_t, bytes> memory_{};
    std::uint8_t mode_ = 3;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace pc
