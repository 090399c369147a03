// Shows text video memory in the terminal (curses): code page 437 as Unicode, attributes as the 16
// text-mode colours, only the cells that changed, at most 60 frames a second.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "pc/text_screen.h"

namespace pc::host {

class ScreenPresenter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration frame_interval = std::chrono::microseconds(16'667);

    // Takes over the terminal on standard output. False, with the reason, when it cannot.
    bool open(std::string* error);
    bool is_open() const { return open_; }

    // Draws what changed since the last frame; without `force` no sooner than one frame interval
    // after the last one. `force` redraws every cell.
    void present(const TextScreen& screen, bool force = false);
    // How long until a waiting change may be drawn; zero when it may be drawn now, and
    // Clock::duration::max() when nothing waits.
    Clock::duration time_to_next_frame(const TextScreen& screen) const;

    // The terminal's size changed (the reader saw the signal).
    void resized();
    // The terminal goes back to its normal mode for another program, and is taken back.
    void suspend();
    void resume();
    // Back to the normal mode for good, with the last screen left visible.
    void close(const TextScreen& screen);
    // Makes the terminal mode set by someone else since open() the one to return to after
    // suspend().
    void keep_terminal_mode();
    // What to write to the terminal when there is no time for close() (a fatal signal): colours
    // off, cursor on, the terminal's own screen back.
    const std::string& emergency_reset() const { return emergency_reset_; }

private:
    void draw_cell(const TextScreen& screen, int x, int y);
    void draw_size_note();
    short colour_pair(int foreground, int background);
    bool changed(const TextScreen& screen) const;

    bool open_ = false;
    bool suspended_ = false;
    bool unicode_ = true;
    bool has_colour_ = false;
    int colours_ = 0;
    int shown_rows_ = 0;    // rows of video memory that fit
    int shown_columns_ = 0; // columns of video memory that fit
    bool too_small_ = false;
    bool repaint_ = true;
    std::array<std::uint8_t, TextScreen::bytes> shown_{};
    int shown_cursor_row_ = -1;
    int shown_cursor_column_ = -1;
    Clock::time_point last_frame_{};
    std::map<int, short> pairs_;
    short next_pair_ = 1;
    std::string emergency_reset_;
};

} // namespace pc::host
