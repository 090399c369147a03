// Where a playing song stands, as one record that every reader takes: the screen, a render's
// progress and end, the library. Both replays publish it at the end of every row they read.
#pragma once

#include <cstdint>

namespace korvan {

inline constexpr int status_channels = 32;

struct ChannelStatus {
    std::uint8_t note = 0;       // the last note started, 1 (C-0) to 96; 0 before any
    std::uint8_t instrument = 0; // 1 to 128; 0 before any
    std::int16_t volume = 0;     // as the screen's bar shows it: 0 to 64 in a sound song
    std::uint8_t pan = 128;      // 0 (left) to 255 (right), 128 the centre
};

struct SongStatus {
    std::uint64_t rows = 0;   // rows read since the song started: changes with every new row
    std::uint16_t order = 0;  // the order position, as the screen shows it
    std::uint8_t pattern = 0; // the pattern at that position
    std::uint16_t row = 0;    // the row counter as the screen shows it: one past the row read, 0
                              // once the play has moved on to the next position
    int speed = 6;            // ticks per row, as the song counts them
    int bpm = 125;
    bool stopped = false; // the song has stopped for good: nothing more will sound
    int channels = 0;     // the entries of `channel` that play
    ChannelStatus channel[status_channels];
};

} // namespace korvan
