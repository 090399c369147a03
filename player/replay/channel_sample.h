// How a voice is started from a channel's sample.
#pragma once

#include <algorithm>
#include <cstdint>

#include "player/replay/channel.h"
#include "player/song/xm_records.h"
#include "player/types.h"

namespace korvan {

// The voice-start arguments of a sample: play from begin, loop (as mode says) between start and
// end, or stop at end.
struct SampleStart {
    dword begin;
    dword start;
    dword end;
    std::uint8_t mode;
    word is_16;
};
SampleStart sample_start(const sample_header& s);

// What the card is told of a channel's loudness: volume x envelope / 64.
inline std::int32_t channel_output_volume(const Channel_Type& ch) {
    return static_cast<std::int32_t>(ch.volume.load()) * ch.vol_val / 64;
}
// The same for a voice start, whose volume argument is unsigned: a negative product is silence.
inline word start_volume(const Channel_Type& ch) {
    return static_cast<word>(std::clamp(channel_output_volume(ch), 0, 127));
}

} // namespace korvan
