// The song followed as it is written, row by row in playing order, by the rules the full replay
// plays it by (player/song/song_flow.h): speed and tempo changes, position jumps, pattern breaks,
// pattern loops and pattern delays, with the tracker's tick length. The walk ends at the first
// return to an order position already played, or where a speed of 0 stops the song.
#pragma once

#include <cstdint>
#include <functional>

#include "player/info/pattern_cells.h"
#include "player/song/song_flow.h"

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

    // How long the row plays: speed ticks (times the delay), each in whole frames of the
    // tracker's mixing rate.
    double seconds() const { return speed * (1.0 + delay) * tick_seconds(bpm); }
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
WalkResult walk_song(const SongData& song, const std::function<void(const RowVisit&)>& visit);

} // namespace korvan::info
