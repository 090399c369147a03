// The status display: the playing screen with its fields and volume bars, the information screen,
// and the report of a channel whose volume went out of range.
#pragma once

namespace korvan {

// KORMAIN whole, then the module name. The fields and bars stay blank until screen_update.
void show_mainscreen();
// KORINFO until a key (any key; it has no other meaning), then the playing screen again.
void show_info();
// Order position, row, BPM and speed, one bar per channel, and the diagnostic.
void screen_update();

} // namespace korvan
