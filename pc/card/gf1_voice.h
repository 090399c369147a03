// How a voice moves: its position through card memory (with its loops) and its volume ramp, one
// output frame at a time. The mixer renders runs of frames in between the events these find.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/card/gf1_model.h"

namespace pc::gf1 {

// What one output frame is worth at the card's clock.
struct Pace {
    double step_per_fc; // 32.32 sample values per output frame, per unit of frequency control
    double ramp_frames; // card frames per output frame
};
Pace pace_for(int active_voices, unsigned output_rate);

// A playing voice's position in signed 32.32 bytes; the step is negative while it plays backwards.
struct Wave {
    std::int64_t position;
    std::int64_t start;
    std::int64_t end;
    std::int64_t step;
    std::uint8_t control;

    bool running() const { return (control & (stopped | stop)) == 0; }
    bool backwards_now() const { return (control & gf1::backwards) != 0; }
    // Forwards a voice plays below its loop end, backwards at or above its loop start.
    bool in_range() const { return backwards_now() ? position >= start : position < end; }
    // Frames that can play before the position leaves its range (at least 1 when in range).
    std::size_t frames_in_range(std::size_t limit) const;
    // Out of range: jump to the loop start, bounce, or stop at the boundary. `placed` is true when
    // the driver put the voice there: it then acts as if it had just reached the boundary.
    void cross_boundary(bool placed);
};
Wave wave_of(const Voice& v, const Pace& pace);
void store(const Wave& w, Voice& v);

// The volume ramp in 12-bit volume units; the increment is negative while it falls.
struct Ramp {
    double level;
    double low;  // ramp start, as a 12-bit level
    double high; // ramp end
    double increment;
    std::uint8_t control;

    bool running() const { return (control & (stopped | stop)) == 0; }
    bool falling() const { return (control & gf1::backwards) != 0; }
    bool in_range() const { return falling() ? level > low : level < high; }
    std::size_t frames_in_range(std::size_t limit) const;
    // At its limit: loop, bounce, or stop there.
    void cross_limit();
    // Moves a ramp on by `frames` frames without anyone listening.
    void advance(std::size_t frames);
};
Ramp ramp_of(const Voice& v, const Pace& pace);
void store(const Ramp& r, Voice& v);

} // namespace pc::gf1
