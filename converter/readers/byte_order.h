// Numbers stored as bytes in the image files: little-endian in GIF, PCX and TGA, big-endian in LBM.
#pragma once

#include <cstdint>

namespace brix {

inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{be16(p)} << 16 | be16(p + 2);
}

} // namespace brix
