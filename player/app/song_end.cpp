#include "player/app/song_end.h"

#include "player/replay/channel.h"

namespace korvan {

bool SongEndWatch::passed_the_end() {
    int position = (Songpos & 0xFF) << 8 | (Row & 0xFF);
    if (position == last_) return false;
    last_ = position;
    if (seen_.test(static_cast<std::size_t>(position))) return true;
    seen_.set(static_cast<std::size_t>(position));
    return false;
}

} // namespace korvan
