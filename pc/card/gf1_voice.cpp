// Voice movement: loops at the loop ends, and volume ramps at their limits.
#include "pc/card/gf1_voice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pc::gf1 {

Pace pace_for(int active_voices, unsigned output_rate) {
    double frame_clock = frame_clock_hz(active_voices);
    return {frame_clock / 1024.0 * double(one_byte) / output_rate, frame_clock / output_rate};
}

Wave wave_of(const Voice& v, const Pace& pace) {
    auto magnitude = static_cast<std::int64_t>(std::llround(v.frequency * pace.step_per_fc));
    if (v.control & sixteen_bit) magnitude *= 2; // two bytes per sample value
    return {static_cast<std::int64_t>(v.position), static_cast<std::int64_t>(v.loop_start),
            static_cast<std::int64_t>(v.loop_end), (v.control & backwards) ? -magnitude : magnitude,
            v.control};
}

void store(const Wave& w, Voice& v) {
    v.position = static_cast<std::uint64_t>(w.position);
    v.control = w.control;
}

std::size_t Wave::frames_in_range(std::size_t limit) const {
    if (step == 0) return limit;
    std::uint64_t frames = step > 0 ? static_cast<std::uint64_t>((end - position + step - 1) / step)
                                    : static_cast<std::uint64_t>((position - start) / -step + 1);
    return static_cast<std::size_t>(std::min<std::uint64_t>(frames, limit));
}

void Wave::cross_boundary(bool placed) {
    bool back = backwards_now();
    std::int64_t beyond = placed ? 0 : (back ? start - position : position - end);
    std::int64_t length = end - start;
    if (!(control & loop) || length <= 0) {
        position = back ? start : end;
        control |= stopped;
        return;
    }
    if (control & bidirectional) {
        beyond %= 2 * length;
        // Within one loop length of the boundary the voice turns round; further on it has turned
        // round twice.
        bool turns = back ? beyond < length : beyond <= length;
        if (back) {
            position = turns ? start + beyond : end - (beyond - length);
        } else {
            position = turns ? end - beyond : start + (beyond - length);
        }
        if (turns) {
            control ^= gf1::backwards;
            step = -step;
        }
        return;
    }
    beyond %= length;
    position = back ? end - beyond : start + beyond;
}

Ramp ramp_of(const Voice& v, const Pace& pace) {
    // The rate's top two bits slow the ramp by a power of 8.
    constexpr double slowdown[4] = {1.0, 8.0, 64.0, 512.0};
    double step = (v.ramp_rate & 0x3F) / slowdown[(v.ramp_rate >> 6) & 3] * pace.ramp_frames;
    bool falling = (v.ramp_control & backwards) != 0;
    return {v.ramp_level, double(v.ramp_start << 4), double(v.ramp_end << 4),
            falling ? -step : step, v.ramp_control};
}

void store(const Ramp& r, Voice& v) {
    v.ramp_level = r.level;
    v.ramp_control = r.control;
    v.volume = static_cast<std::uint16_t>(
        (static_cast<unsigned>(std::clamp(r.level, 0.0, 4095.0)) << 4) | (v.volume & 0x0F));
}

std::size_t Ramp::frames_in_range(std::size_t limit) const {
    if (increment == 0.0) return limit;
    double distance = falling() ? level - low : high - level;
    double frames = std::ceil(distance / std::fabs(increment));
    if (frames >= double(limit)) return limit;
    return std::max<std::size_t>(1, static_cast<std::size_t>(frames));
}

void Ramp::cross_limit() {
    bool down = falling();
    double beyond = down ? low - level : level - high;
    double range = high - low;
    if (!(control & loop) || range <= 0.0) {
        level = down ? low : high;
        control |= stopped;
        return;
    }
    if (control & bidirectional) {
        beyond = std::fmod(beyond, 2 * range);
        bool turns = beyond <= range;
        if (down) {
            level = turns ? low + beyond : high - (beyond - range);
        } else {
            level = turns ? high - beyond : low + (beyond - range);
        }
        if (turns) {
            control ^= gf1::backwards;
            increment = -increment;
        }
        return;
    }
    beyond = std::fmod(beyond, range);
    level = down ? high - beyond : low + beyond;
}

void Ramp::advance(std::size_t frames) {
    while (frames > 0 && running()) {
        if (!in_range()) {
            cross_limit();
            continue;
        }
        std::size_t n = frames_in_range(frames);
        level += increment * double(n);
        frames -= n;
    }
}

} // namespace pc::gf1
