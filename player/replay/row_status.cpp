// What the screen and everyone else learn of the row just read.
#include <algorithm>

#include "player/replay/replay.h"

namespace korvan {

void Replay::publish_row_status() {
    SongStatus& s = status;
    ++s.rows;
    s.order = Songpos;
    s.pattern = xmh.pat_table[s.order & 0xFF];
    s.row = Row;
    s.speed = Speed + 1;
    s.bpm = BPM + 1;
    s.stopped = false;
    s.channels = playing_channels();
    for (int n = 0; n < s.channels; ++n) {
        const Channel_Type& ch = Channel[n];
        // The records do not say whether an instrument was ever named: one that played a note, or
        // any but the first, was.
        const bool named = ch.last_note != 0 || ch.inst_no != 0;
        s.channel[n] = {ch.last_note, static_cast<std::uint8_t>(named ? ch.inst_no + 1 : 0),
                        ch.volume, static_cast<std::uint8_t>(std::clamp(voice_pan[n] * 4, 0, 255))};
    }
}

} // namespace korvan
