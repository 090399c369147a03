// When a song has played through: the first time the order position goes back to one already
// played (the end of the order list, a jump or a break backwards), or when the song has stopped
// for good. Ask after every timer interrupt, on the thread that runs them. With `times` above 1,
// the song goes that many times through: each time it ends, the play so far is forgotten and the
// position it returned to counts as the first played of the next time.
#pragma once

#include <bitset>
#include <cstdint>

#include "player/replay/channel.h"

namespace korvan {

class SongEnd {
public:
    // The position the song stands at counts as played, unless the play is about to leave it for
    // another (`from_here` false: a skip that has yet to take effect).
    explicit SongEnd(const PlaybackState& playback, unsigned times = 1, bool from_here = true);
    bool reached();

private:
    const PlaybackState& playback_;
    std::uint64_t rows_seen_;
    std::bitset<0x10000> played_;
    unsigned times_left_;
    word returned_to_ = 0;
    bool returning_ = false;
    bool reached_ = false;
};

} // namespace korvan
