#include "korvan/render_song.h"

#include <algorithm>

#include "pc/host/audio.h"
#include "player/full/full_player.h"
#include "player/replay/channel.h"

namespace korvan {

SongEnd::SongEnd(unsigned times) : times_left_(times > 0 ? times : 1) {
    played_.set(Songpos);
    row_changed = 0;
}

bool SongEnd::reached() {
    if (full::song_over == 1) return reached_ = true; // the full replay stopped the song
    if (reached_ || row_changed == 0) return reached_;
    row_changed = 0;
    // A row was read. When the one before moved the play to a position played already, this was
    // its first row again: the song ends before it sounds, or, with times to go, this row begins
    // the next time through.
    if (returning_) {
        if (--times_left_ == 0) return reached_ = true;
        returning_ = false;
        played_.reset();
        played_.set(returned_to_);
    }
    // Row is back at 0 only when the play has moved to the next order position.
    if (Row != 0) return false;
    word position = Songpos;
    returning_ = played_.test(position);
    returned_to_ = position;
    played_.set(position);
    return false;
}

bool render_song(const SongRender& job, double* seconds_rendered, std::string* error) {
    SongEnd end(job.loops);
    pc::host::RenderOptions options;
    options.path = job.path;
    options.rate = job.rate;
    options.progress = job.progress;
    options.stop = job.stop;
    if (job.seconds > 0.0) {
        options.max_seconds = job.seconds;
    } else {
        options.max_seconds = job.longest * std::max(1u, job.loops);
        options.keep_going = [&end] { return !end.reached(); };
    }
    return pc::host::render_to_file(options, seconds_rendered, error);
}

} // namespace korvan
