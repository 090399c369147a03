// The terminal as the PC's screen and keyboard.
//
// When standard output is a terminal, the machine's text screen is shown there and the programs'
// console output lands in video memory at the cursor, as on the PC; otherwise nothing is drawn and
// the console goes to standard output as plain UTF-8 lines. Keys come from standard input in any
// case. The terminal is given back in its normal mode at exit, whether normal, by error or by a
// signal, with the last screen left visible.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "pc/host/screen_timing.h"
#include "pc/machine.h"

namespace pc::host {

// Takes the terminal over for `machine`: screen (when standard output is a terminal), keyboard,
// the shell's handover, and the clean-up at exit. Returns whether the screen is shown; when it is
// not, `why_not` says why.
bool attach_terminal(Machine& machine, std::string* why_not);

// From `when` on, every look for a key finds Escape: a time limit on play.
void press_escape_at(std::chrono::steady_clock::time_point when);

// Ends a wait for a key at once, without a key, so that the program's loop looks at what the
// interrupt changed. Safe to call from any thread, also while nobody waits.
void wake_key_wait();

// From now on the screen shows what is heard: video memory as it stood when the sound now heard
// was made (see screen_timing.h). `heard_at` tells when the sound of a machine time is heard.
using HeardAt = ScreenTiming::HeardAt;
void follow_sound(HeardAt heard_at);
// For the interrupt observer, on the clock's thread: the interrupt ended a row. When the screen
// follows the sound, a copy of video memory, with what `draw` adds of the row, becomes the
// picture of this moment; and the program's loop wakes to draw the row itself.
void row_picture(const std::function<void(TextScreen&)>& draw);

// The terminal back in its normal mode, the last screen left visible. Runs by itself at exit.
void detach_terminal();

} // namespace pc::host
