// The song followed as it is written, row by row in playing order, with the timing of the tracker
// it was written in: BPM x 2 / 5 ticks a second, speed ticks a row, speed and tempo changes,
// position jumps, pattern breaks to the row their parameter names (read as a decimal number),
// pattern loops and pattern delays. The walk ends at the first return to an order position already
// played, or where a speed of 0 stops the song.
#pragma once

#include <cstdint>
#include <functional>

#include "player/info/pattern_cells.h"

namespace korvan::info {

// One row as it is played, with the speed and tempo in force for it (its own speed and tempo
// changes included).
struct RowVisit {
    int order = 0;
    int pattern = 0;
    int row = 0;
    const PatternCells* cells = nullptr;
    int speed = 6;
    int bpm = 125;
    int delay = 0; // a pattern delay plays the row's ticks this many times more

    // How long the row plays: speed ticks (times the delay) of 2.5 / BPM seconds.
    double seconds() const { return speed * (1.0 + delay) * 2.5 / bpm; }
};

enum class WalkEnd {
    returns, // back to an order position already played
    stops,   // a speed of 0 stops the song
    limit,   // a song that would go on for more rows than any song has
    empty,   // no order positions
};

struct WalkResult {
    long rows = 0;
    double seconds = 0.0;
    WalkEnd end = WalkEnd::empty;
    int next_order = 0; // with `returns`: the order position it goes back to
};

// Calls `visit` for every row played, in order, and returns the song's length.
WalkResult walk_song(const std::function<void(const RowVisit&)>& visit);

} // namespace korvan::info
