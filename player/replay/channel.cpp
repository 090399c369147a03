#include "player/replay/channel.h"

#include <algorithm>

namespace korvan {

PlaybackState::PlaybackState(pc::Machine& machine) : Gf1Driver(machine) {
    for (Channel_Type& ch : Channel) ch.volume.belong_to(cpu());
    Songpos.belong_to(cpu());
    Row.belong_to(cpu());
    Break_The_Pattern.belong_to(cpu());
    row_changed.belong_to(cpu());
}

int PlaybackState::playing_channels() const {
    return std::min<int>(xmh.num_channels, max_channels);
}

void PlaybackState::Init_Channels() {
    for (Channel_Type& ch : Channel) ch = Channel_Type{};
}

void PlaybackState::NewPattern(std::uint8_t patno) {
    pos_patt = patts[patno].packed_data;
    end_patt = pos_patt != nullptr ? pos_patt + patts[patno].packed_size : nullptr;
    maxrows = patts[patno].number_of_rows;
    Row = 0;
}

SongStatus PlaybackState::status_now() const {
    pc::Cpu::Hold hold(cpu());
    return status;
}

} // namespace korvan
