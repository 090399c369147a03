// One envelope of an instrument as the file gives it, with its counts and point indices kept inside
// the 12 points that are stored.
#pragma once

#include <algorithm>
#include <cstdint>

#include "player/song/xm_records.h"

namespace korvan::full {

class EnvelopeView {
public:
    EnvelopeView(const inst_header& ih, bool panning)
        : ih_(ih), panning_(panning), type_(panning ? ih.pan_type : ih.vol_type),
          count_(std::clamp<int>(panning ? ih.num_pan_points : ih.num_vol_points, 1, 12)),
          sustain_(panning ? ih.pan_sustain_p : ih.vol_sustain_p),
          loop_start_(panning ? ih.pan_loop_startp : ih.vol_loop_startp),
          loop_end_(panning ? ih.pan_loop_endp : ih.vol_loop_endp) {}

    bool on() const { return (type_ & 1) != 0; }
    bool sustains() const { return (type_ & 2) != 0; }
    bool loops() const { return (type_ & 4) != 0; }
    int count() const { return count_; }
    int sustain() const { return sustain_; }
    int loop_start() const { return std::min<int>(loop_start_, count_ - 1); }
    int loop_end() const { return loop_end_; }
    std::int32_t x(int k) const { return word_at(2 * std::clamp(k, 0, count_ - 1)); }
    std::int32_t y(int k) const { return word_at(2 * std::clamp(k, 0, count_ - 1) + 1); }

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

} // namespace korvan::full
