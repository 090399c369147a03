#include "pc/vectors.h"

namespace pc {

void bios_user_tick_routine(void*) {}

} // namespace pc
