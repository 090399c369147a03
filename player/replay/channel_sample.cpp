#include "player/replay/channel_sample.h"

#include "player/replay/replay.h"

namespace korvan {

namespace {
constexpr std::uint8_t loop_mode_loop = 0x08;
} // namespace

const sample_header* Replay::channel_sample(const Channel_Type& ch) const {
    if (ch.inst_no >= 128 || ch.smpno >= 16) return nullptr;
    return insts[ch.inst_no].sheader[ch.smpno];
}

const sample_header* Replay::playable_sample(const Channel_Type& ch) const {
    const sample_header* s = channel_sample(ch);
    return s != nullptr && sampdata[ch.inst_no][ch.smpno] != nullptr ? s : nullptr;
}

SampleStart sample_start(const sample_header& s) {
    // Card addresses and lengths are added as the record stores them, in 32-bit arithmetic.
    dword begin = s.Gus_Start;
    dword sample_end = s.Gus_Start + s.sample_length;
    // A sample that does not loop plays to its end, whatever loop fields its file left behind:
    // a stale loop length would cut it short, a stale loop start would turn it backwards.
    if ((s.Loop_Mode & loop_mode_loop) == 0)
        return {begin, begin, sample_end, s.Loop_Mode, s.Is_16Bit};
    dword start = s.Gus_Start + s.sample_loop_start;
    dword end = s.sample_loop_length > 0 ? start + s.sample_loop_length : sample_end;
    return {begin, start, end, s.Loop_Mode, s.Is_16Bit};
}

} // namespace korvan
