// The full replay: every XM song played the way its tracker plays it, on the same card through
// the same driver as the standard replay, from a timer interrupt that ticks at the song's tempo.
//
//   load_module(name);        // as for the standard replay
//   set_song_tempo();
//   full::start_playback();   // instead of start_playback()
//   ...                        // the song plays in the timer interrupt
//   shut_down();              // as for the standard replay
#pragma once

#include <cstdint>

#include "player/types.h"

namespace korvan::full {

// The song's first tick played at once, then the timer interrupt installed at the song's tempo
// and the output on. After loading; the card's voices are the full replay's from then on.
void start_playback();

// Fresh channel records at the song's first position, the voices free, the loop ends prepared in
// card memory. start_playback begins with it; tests that tick by hand call it themselves.
void prepare_song();
// One tick of the song, as the timer interrupt runs it: the row or the effects, the instruments'
// motion, then the voice step.
void replay_tick();

// 1 once the song has stopped for good (speed 0): nothing more will sound.
extern Shared<std::uint8_t> song_over;

// The timer interrupt of the full replay: one tick per interrupt (or per few, at tempos below 50),
// the timer chip reprogrammed so that ticks fall at the song's exact tempo.
void full_timer_rtn();
void init_full_timer();

} // namespace korvan::full
