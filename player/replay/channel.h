// The channel records and the song position.
#pragma once

#include <cstdint>

#include "player/gf1/gus.h"
#include "player/song/song_status.h"
#include "player/types.h"

namespace korvan {

struct Channel_Type {
    std::uint8_t note;
    std::int32_t period;
    word freq;
    Shared<std::int16_t> volume; // the status display reads it while the interrupt plays
    std::uint8_t effect;
    std::uint8_t old_effect;
    std::uint8_t param;
    std::uint8_t veffect;
    std::uint8_t inst_no;
    word smpno;
    std::int16_t porta;
    std::uint8_t last_note;
    std::uint8_t dest_note;
    std::uint8_t Start_note;
    std::int16_t finetune;
    std::int16_t last_param;
    std::int16_t vol_val;
    std::int16_t vol_pos;
    std::int16_t vol_pt1;
    std::int16_t vol_pt2;
    std::int16_t pan_val;
    std::int16_t pan_pos;
    std::int16_t pan_pt1;
    std::int16_t pan_pt2;
    std::uint8_t is_vol_env;
    std::uint8_t is_vol_sus;
    std::uint8_t is_vol_loop;
    std::uint8_t is_pan_env;
    std::uint8_t is_pan_sus;
    std::uint8_t is_pan_loop;
    std::uint8_t Wait_Keyoff;
    std::int32_t last_period;
    std::int32_t dest_period;
    std::int32_t vibpos;
    std::int32_t vib_depth;
    std::int32_t vib_rate;
    std::int32_t Startadd;
    std::uint8_t ret_count;
};

inline constexpr int max_channels = 32;
// Periods move without limit; 32-bit wrap-around rather than overflow.
inline void move_period(Channel_Type& ch, std::int64_t delta) {
    ch.period = static_cast<std::int32_t>(static_cast<std::uint32_t>(ch.period) +
                                          static_cast<std::uint32_t>(delta));
}
// The effect byte of a channel whose effect has run its course.
inline constexpr std::uint8_t no_effect = 0xFF;

class PlaybackState : public Gf1Driver {
public:
    explicit PlaybackState(pc::Machine& machine);

    Channel_Type Channel[max_channels]{};
    // The channels that play: the song's, but no more than the channel records.
    int playing_channels() const;

    // Song position. Songpos, Row, Break_The_Pattern and row_changed are shared with the
    // foreground.
    Shared<word> Songpos;
    Shared<word> Row;
    word maxrows = 0;
    std::uint8_t* pos_patt = nullptr;
    // One past the current pattern's packed data: row processing never reads from here on.
    std::uint8_t* end_patt = nullptr;
    Shared<std::uint8_t> Break_The_Pattern;
    Shared<std::uint8_t> row_changed;

    // Per channel entry, during row processing.
    std::uint8_t replay_note = 0;
    std::uint8_t replay_freq = 0;
    std::uint8_t p_note = 0, p_inst = 0, p_vol = 0, p_eff = 0, p_para = 0;

    void Init_Channels();
    void NewPattern(std::uint8_t patno);

    // Where the song stands, as the replay playing it published it last (held by the processor:
    // copy it with status_now() from outside the interrupt).
    SongStatus status;
    SongStatus status_now() const;
};

} // namespace korvan
