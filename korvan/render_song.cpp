#include "korvan/render_song.h"

#include "pc/host/audio.h"
#include "player/full/full_player.h"
#include "player/replay/channel.h"

namespace korvan {

SongEnd::SongEnd() {
    played_.set(Songpos);
    row_changed = 0;
}

bool SongEnd::reached() {
    if (full::song_over == 1) return reached_ = true; // the full replay stopped the song
    if (reached_ || row_changed == 0) return reached_;
    row_changed = 0;
    // A row was read. When the one before moved the play to a position played already, this was
    // its first row again: the song ends before it sounds.
    if (returning_) return reached_ = true;
    // Row is back at 0 only when the play has moved to the next order position.
    if (Row != 0) return false;
    word position = Songpos;
    returning_ = played_.test(position);
    played_.set(position);
    return false;
}

bool render_song(const SongRender& job, double* seconds_rendered, std::string* error) {
    SongEnd end;
    pc::host::RenderOptions options;
    options.path = job.path;
    options.rate = job.rate;
    options.progress = job.progress;
    if (job.seconds > 0.0) {
        options.max_seconds = job.seconds;
    } else {
        options.max_seconds = job.longest;
        options.keep_going = [&end] { return !end.reached(); };
    }
    return pc::host::render_to_file(options, seconds_rendered, error);
}

} // namespace korvan
