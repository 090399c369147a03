// The player's integer types, by the names its records use.
#pragma once

#include <cstdint>

#include "pc/shared.h"

namespace korvan {

using word = std::uint16_t;
using dword = std::uint32_t;

// A global that the timer interrupt and the foreground both touch (see pc/shared.h).
template <class T>
using Shared = pc::Shared<T>;

} // namespace korvan
