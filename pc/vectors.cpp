#include "pc/vectors.h"

namespace pc {

void bios_user_tick() {}

} // namespace pc
