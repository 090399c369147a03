// How a song moves from row to row and between order positions as its tracker plays it: the
// header's speed and tempo, speed and tempo changes, position jumps, pattern breaks, pattern loops
// and pattern delays, and the length of a tick. The full replay plays by it and the song report
// walks by it, so that the report's length and positions are what the full replay plays.
#pragma once

#include <cstdint>

namespace korvan {

// Only the first 32 channels play, one on each of the card's voices: the effects of channels past
// them move nothing.
inline constexpr int flow_channels = 32;
// The tracker mixes at 48 kHz; a tick is a whole number of its frames.
inline constexpr int tracker_mixing_rate = 48000;

// The header's speed and tempo as they are played: 0 means the tracker's default (6 ticks a row,
// 125 BPM); speeds above 31 and tempos outside 32..255 are brought inside.
int header_speed(int stated);
int header_bpm(int stated);
// A tick lasts 2.5 / BPM seconds, cut down to whole frames of the tracker's mixing rate.
double tick_seconds(int bpm);
// The row a pattern break names: written in decimal digits; one past 63 goes to the pattern's
// start.
int decimal_break_row(std::uint8_t param);

// The position of a song and what the effects of the row being played ask of it.
struct SongFlow {
    std::uint8_t speed = 6; // ticks per row; 0 stops the song
    std::uint8_t bpm = 125;
    bool stopped = false; // speed 0: nothing moves any more

    std::uint16_t position = 0; // order position
    std::uint16_t row = 0;      // the row being played, then the row to play next
    std::uint16_t pattern_rows = 0;
    std::uint8_t delay_rows = 0, delay_rows_left = 0;
    std::uint16_t break_row = 0;
    bool break_flag = false; // a pattern loop asks for a row of this pattern
    bool jump_flag = false;  // a jump or a break asks for another position
    int jump_order = -1;     // where a jump goes; -1 on to the next position

    // The song's first row, at the header's speed and tempo.
    void start(int stated_speed, int stated_bpm);

    // Effects of a row's first tick, channel by channel from the left.
    void position_jump(std::uint8_t order);   // Bxx
    void pattern_break(std::uint8_t param);   // Dxx
    void speed_or_tempo(std::uint8_t param);  // Fxx
    void pattern_delay(std::uint8_t repeats); // EEx
    void pattern_loop(std::uint8_t& loop_row, std::uint8_t& loop_count,
                      std::uint8_t count); // E6x, with the channel's loop state
    // Whether the row playing is a repeat that a pattern delay asked for.
    bool repeating() const { return delay_rows_left != 0; }

    // At the end of a row: the next row of this pattern, the same row again under a pattern
    // delay, the row a pattern loop names, or another order position, which it returns (not yet
    // brought inside the order list); -1 when the play stays in this pattern.
    int end_row();
    // How many times the row playing is played in all, a pattern delay's repeats included.
    int plays_of_row() const;
};

} // namespace korvan
