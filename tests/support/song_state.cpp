#include "support/song_state.h"

#include "player/replay/channel.h"
#include "player/song/instrument_table.h"
#include "player/song/song_memory.h"

namespace testing_support {

void clear_song() {
    korvan::release_song();
    korvan::Init_Instruments();
    korvan::Init_Channels();
}

} // namespace testing_support
