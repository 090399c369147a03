#include <bit>

#include "player/song/xm_loader.h"

namespace korvan {

static_assert(std::endian::native == std::endian::little,
              "16-bit sample values are read in the file's byte order");

void convert_sample(std::int8_t* s, dword length) {
    std::uint8_t previous = 0;
    for (dword k = 0; k < length; ++k) {
        // Unsigned arithmetic: the sum wraps modulo 256, as the format means it to.
        previous = static_cast<std::uint8_t>(previous + static_cast<std::uint8_t>(s[k]));
        s[k] = static_cast<std::int8_t>(previous);
    }
}

void convert_sample16(std::int16_t* s, dword length) {
    std::uint16_t previous = 0;
    for (dword k = 0; k < length / 2; ++k) {
        previous = static_cast<std::uint16_t>(previous + static_cast<std::uint16_t>(s[k]));
        s[k] = static_cast<std::int16_t>(previous);
    }
}

} // namespace korvan
