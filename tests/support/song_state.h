// The player's song state as it stands before a song is loaded, for tests, benchmarks and tools
// that load one song after another.
#pragma once

namespace testing_support {

// The song forgotten, the instrument placeholders laid again, the channels cleared.
void clear_song();

} // namespace testing_support
