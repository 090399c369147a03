#include "player/replay/channel_sample.h"

namespace korvan {

const sample_header* channel_sample(const Channel_Type& ch) {
    if (ch.inst_no >= 128 || ch.smpno >= 16) return nullptr;
    return insts[ch.inst_no].sheader[ch.smpno];
}

const sample_header* playable_sample(const Channel_Type& ch) {
    const sample_header* s = channel_sample(ch);
    return s != nullptr && sampdata[ch.inst_no][ch.smpno] != nullptr ? s : nullptr;
}

SampleStart sample_start(const sample_header& s) {
    // Card addresses and lengths are added as the record stores them, in 32-bit arithmetic.
    dword begin = s.Gus_Start;
    dword start = s.Gus_Start + s.sample_loop_start;
    dword end =
        s.sample_loop_length > 0 ? start + s.sample_loop_length : s.Gus_Start + s.sample_length;
    return {begin, start, end, s.Loop_Mode, s.Is_16Bit};
}

} // namespace korvan
