#include "player/app/song_end.h"

namespace korvan {

SongEnd::SongEnd(const PlaybackState& playback, unsigned times, bool from_here)
    : playback_(playback), rows_seen_(playback.status.rows), times_left_(times > 0 ? times : 1) {
    if (from_here) played_.set(playback.status.order);
}

bool SongEnd::reached() {
    const SongStatus& status = playback_.status;
    if (status.stopped) return reached_ = true;
    if (reached_ || status.rows == rows_seen_) return reached_;
    rows_seen_ = status.rows;
    // A row was read. When the one before moved the play to a position played already, this was
    // its first row again: the song ends before it sounds, or, with times to go, this row begins
    // the next time through.
    if (returning_) {
        if (--times_left_ == 0) return reached_ = true;
        returning_ = false;
        played_.reset();
        played_.set(returned_to_);
    }
    // The row counter is back at 0 only when the play has moved to the next order position.
    if (status.row != 0) return false;
    const word position = status.order;
    returning_ = played_.test(position);
    returned_to_ = position;
    played_.set(position);
    return false;
}

} // namespace korvan
