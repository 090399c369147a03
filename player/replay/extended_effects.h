// The extended effects (Exy): fine portamento, retrigger and fine volume slides; process_effects
// hands every call of an E row over.
#pragma once

#include <cstdint>

namespace korvan {

void do_e_effects(std::uint8_t i);

} // namespace korvan
