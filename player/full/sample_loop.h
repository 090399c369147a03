// A sample's extent and loop in sample values, as the full replay plays it: a loop that lies
// outside the sample is cut to it, and an empty one plays as no loop.
#pragma once

#include <cstdint>

#include "player/song/xm_records.h"

namespace korvan::full {

struct SampleLoop {
    std::uint32_t length = 0;         // in sample values
    std::uint32_t start = 0, end = 0; // the loop, when there is one
    bool forward = false, ping_pong = false;
    int shift = 0; // bytes per value, as a shift: 1 for 16-bit samples

    bool loops() const { return forward || ping_pong; }
};

inline SampleLoop loop_of(const sample_header& s) {
    SampleLoop l;
    l.shift = (s.type & 0x10) != 0 ? 1 : 0;
    l.length = s.sample_length >> l.shift;
    std::uint32_t start = s.sample_loop_start >> l.shift;
    std::uint32_t length = s.sample_loop_length >> l.shift;
    int kind = s.type & 3;
    if ((kind == 1 || kind == 2) && start < l.length && length > 0) {
        if (length > l.length - start) length = l.length - start;
        l.start = start;
        l.end = start + length;
        l.forward = kind == 1;
        l.ping_pong = kind == 2;
    }
    return l;
}

} // namespace korvan::full
