// The instruments' volume and panning envelopes, advanced at a fixed rate whatever the tempo.
#include <algorithm>
#include <cstdint>

#include "player/replay/replay.h"
#include "player/song/envelope_points.h"

namespace korvan {

namespace {

// A channel whose envelope position has reached this is left alone.
constexpr std::int16_t position_limit = 324;

// The envelope state of one channel: the fields of one of its two envelopes.
struct EnvelopeState {
    std::int16_t& value;
    std::int16_t& pos;
    std::int16_t& pt1;
    std::int16_t& pt2;
    bool looping;
};

// After reaching point pt2: on to the next point, back to the loop's start, or stay on the last.
void advance(const EnvelopePoints& e, EnvelopeState& s) {
    if (s.looping) {
        if (s.pt2 < e.point(e.loop_end())) {
            ++s.pt2;
        } else {
            s.pt1 = static_cast<std::int16_t>(e.point(e.loop_start()));
            s.pt2 = static_cast<std::int16_t>(s.pt1 + 1);
            s.pos = static_cast<std::int16_t>(e.x(s.pt1));
        }
    } else if (s.pt2 < e.count() - 1) {
        ++s.pt2;
    }
}

// The value between points pt1 and pt2 at the current position; false when the pair gives none
// (equal or falling x), which leaves the stored value and the card as they were.
bool interpolate(const EnvelopePoints& e, EnvelopeState& s) {
    std::int64_t pva = e.y(s.pt1);
    std::int64_t pvb = e.y(s.pt2);
    std::int64_t value = pva;
    if (pva != pvb) {
        std::int64_t pxa = e.x(s.pt1);
        std::int64_t dtx = e.x(s.pt2) - pxa;
        if (dtx <= 0) return false;
        value = pva + (s.pos - pxa) * (pvb - pva) / dtx;
    }
    s.value = static_cast<std::int16_t>(value); // a 16-bit field, as values from the file may be
    return true;
}

} // namespace

const inst_header* Replay::channel_instrument(const Channel_Type& ch) const {
    return ch.inst_no < 128 ? insts[ch.inst_no].iheader : nullptr;
}

void Replay::Process_Vol_Env() {
    for (int c = 0; c < playing_channels(); ++c) {
        Channel_Type& ch = Channel[c];
        const inst_header* ih = channel_instrument(ch);
        if (ch.is_vol_env != 1 || ch.Wait_Keyoff == 1 || ch.vol_pos >= position_limit ||
            ih == nullptr)
            continue;
        const EnvelopePoints e(*ih, false);
        if (e.count() <= 1) continue;
        EnvelopeState s{ch.vol_val, ch.vol_pos, ch.vol_pt1, ch.vol_pt2, ch.is_vol_loop == 1};
        ++ch.vol_pos;
        if (ch.vol_pos == e.x(ch.vol_pt2)) {
            ++ch.vol_pt1;
            // The hold starts here, but this step still advances: with the sustain on the loop's
            // end the envelope stands on the loop's first point (kept as the player has it).
            if (ch.is_vol_sus == 1 && e.point(e.sustain()) <= ch.vol_pt2) ch.Wait_Keyoff = 1;
            advance(e, s);
        }
        if (interpolate(e, s)) volume_out(c);
    }
}

void Replay::Process_Pan_Env() {
    for (int c = 0; c < playing_channels(); ++c) {
        Channel_Type& ch = Channel[c];
        const inst_header* ih = channel_instrument(ch);
        if (ch.is_pan_env != 1 || ch.pan_pos >= position_limit || ih == nullptr) continue;
        const EnvelopePoints e(*ih, true);
        if (e.count() <= 1) continue;
        EnvelopeState s{ch.pan_val, ch.pan_pos, ch.pan_pt1, ch.pan_pt2, ch.is_pan_loop == 1};
        ++ch.pan_pos;
        if (ch.pan_pos == e.x(ch.pan_pt2)) {
            ++ch.pan_pt1;
            // A panning sustain holds until the next instrument: key-off does not release it.
            if (!(ch.is_pan_sus == 1 && e.point(e.sustain()) <= ch.pan_pt2)) advance(e, s);
        }
        if (interpolate(e, s)) pan_out(c);
    }
}

} // namespace korvan
