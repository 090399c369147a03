/*
 * Holds the one copy of the song's records; all but sheadersize start zeroed.
 */
#include "player/song/xm_records.h"

namespace korvan {

word sheadersize = 51;
static_assert(sizeof(sample_header) <= 51 + 64, "a sample header must fit its buffer");

xmheader xmh;
patterns patts[256];
instruments insts[128];
std::uint8_t* sampdata[128][16];

} // namespace korvan
