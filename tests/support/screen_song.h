// A small song that keeps the playing screen busy: five channels (an odd count, so one bar area
// stays empty), notes with changing volumes every other row, four order positions of 64 rows each
// (about 7.7 seconds apiece at the default tempo and speed).
#pragma once

#include "support/xm_builder.h"

namespace testing_support {

xm::Song screen_song();

} // namespace testing_support
