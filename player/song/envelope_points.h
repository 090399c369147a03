// One envelope of an instrument as the file gives it: its flags, its points, and its sustain and
// loop points, read inside the 12 points that are stored. Both replays read envelopes through it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "player/song/xm_records.h"

namespace korvan {

class EnvelopePoints {
public:
    EnvelopePoints(const inst_header& ih, bool panning)
        : ih_(ih), panning_(panning), type_(panning ? ih.pan_type : ih.vol_type),
          count_(std::min<int>(panning ? ih.num_pan_points : ih.num_vol_points, 12)),
          sustain_(panning ? ih.pan_sustain_p : ih.vol_sustain_p),
          loop_start_(panning ? ih.pan_loop_startp : ih.vol_loop_startp),
          loop_end_(panning ? ih.pan_loop_endp : ih.vol_loop_endp) {}

    bool on() const { return (type_ & 1) != 0; }
    bool sustains() const { return (type_ & 2) != 0; }
    bool loops() const { return (type_ & 4) != 0; }
    // The points in use: as many as the file states, at most the 12 stored (0 when it states none).
    int count() const { return count_; }
    // A point index held inside the points in use: from the first to the last, the first when
    // there are none.
    int point(int k) const { return std::clamp(k, 0, std::max(count_ - 1, 0)); }
    // Point k's position and value, k held as point() holds it.
    std::int32_t x(int k) const { return word_at(2 * point(k)); }
    std::int32_t y(int k) const { return word_at(2 * point(k) + 1); }
    // The sustain and loop points as the file states them: they may lie past the last point.
    int sustain() const { return sustain_; }
    int loop_start() const { return loop_start_; }
    int loop_end() const { return loop_end_; }

private:
    // Point k is the pair of words 2k (position) and 2k + 1 (value).
    std::int32_t word_at(int w) const {
        return panning_ ? ih_.pan_envelope[w] : ih_.vol_envelope[w];
    }

    const inst_header& ih_;
    bool panning_;
    std::uint8_t type_;
    int count_;
    int sustain_, loop_start_, loop_end_;
};

} // namespace korvan
