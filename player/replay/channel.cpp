#include "player/replay/channel.h"

#include <algorithm>

#include "player/song/xm_records.h"

namespace korvan {

Channel_Type Channel[max_channels];

int playing_channels() {
    return std::min<int>(xmh.num_channels, max_channels);
}

Shared<word> Songpos;
Shared<word> Row;
word maxrows;
std::uint8_t* pos_patt;
std::uint8_t* end_patt;
Shared<std::uint8_t> Break_The_Pattern;
Shared<std::uint8_t> row_changed;

std::uint8_t replay_note;
std::uint8_t replay_freq;
std::uint8_t p_note, p_inst, p_vol, p_eff, p_para;

void Init_Channels() {
    for (Channel_Type& ch : Channel) ch = Channel_Type{};
}

void NewPattern(std::uint8_t patno) {
    pos_patt = patts[patno].packed_data;
    end_patt = pos_patt != nullptr ? pos_patt + patts[patno].packed_size : nullptr;
    maxrows = patts[patno].number_of_rows;
    Row = 0;
}

} // namespace korvan
