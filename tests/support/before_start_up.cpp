#include "support/before_start_up.h"

#include <cstdlib>

#include "player/song/song_memory.h"

namespace testing_support {

void BeforeStartUp::SetUp() {
    unsetenv("ULTRASND");
    korvan::release_song();
    FreshMachine::SetUp();
}

void BeforeStartUp::TearDown() {
    FreshMachine::TearDown();
    korvan::release_song();
}

} // namespace testing_support
