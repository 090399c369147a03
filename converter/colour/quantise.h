// Chooses the colours of a palette for a true-colour picture. The choice is libimagequant's: it
// weighs colours as the eye does, keeps rare but distinct colours, and is told that the VGA keeps
// only the top 6 bits of each component, so it does not spend entries on differences lost there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brix {

// Picks at most `count` (2 to 256) colours for the width x height pixels of three bytes; writes
// them as 8-bit red, green, blue to `colours` and gives how many there are, or 0 on failure.
int choose_colours(const std::uint8_t* rgb, std::size_t width, std::size_t height, int count,
                   std::uint8_t* colours);

} // namespace brix
