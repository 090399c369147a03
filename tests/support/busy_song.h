// A song that keeps every voice busy, for measuring the mixing: `channels` channels all sounding
// all the time, looped 8-bit and 16-bit samples forwards and back and forth, new notes every
// fourth row with vibrato and volume slides between, eight order positions of one pattern.
#pragma once

#include <cstdint>

#include "support/xm_builder.h"

namespace xm {

Song busy_song(std::uint8_t channels = 32);

} // namespace xm
