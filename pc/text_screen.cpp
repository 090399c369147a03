#include "pc/text_screen.h"

#include <algorithm>
#include <cstring>

namespace pc {

void TextScreen::set_mode(std::uint8_t mode) {
    mode_ = mode;
    for (int i = 0; i < bytes; i += 2) {
        memory_[i] = ' ';
        memory_[i + 1] = 0x07;
    }
    cursor_row_ = cursor_column_ = 0;
    touch();
}

void TextScreen::set_cursor(int row, int column) {
    cursor_row_ = std::clamp(row, 0, rows - 1);
    cursor_column_ = std::clamp(column, 0, columns - 1);
    touch();
}

void TextScreen::scroll_up() {
    std::memmove(memory_.data(), memory_.data() + columns * 2, (rows - 1) * columns * 2);
    for (int x = 0; x < columns; ++x) {
        memory_[cell(x, rows - 1)] = ' ';
        memory_[cell(x, rows - 1) + 1] = 0x07;
    }
}

void TextScreen::teletype(std::string_view text) {
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r') {
            cursor_column_ = 0;
            if (c == '\r') continue;
        } else {
            memory_[cell(cursor_column_, cursor_row_)] = c;
            if (++cursor_column_ < columns) continue;
            cursor_column_ = 0;
        }
        if (++cursor_row_ == rows) {
            scroll_up();
            cursor_row_ = rows - 1;
        }
    }
    touch();
}

} // namespace pc
