// Row processing: reads the next row of the current pattern, starts its notes and moves the song
// position on.
#pragma once

namespace korvan {

void process_patternrow();

} // namespace korvan
