// The pixel buffer a reader hands to its caller: width x height bytes from the general heap,
// released with std::free. Sizes are worked out in 64 bits, so no header can overflow them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace brix {

struct FreePixels {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
// Owns a buffer while a reader fills it; released to the caller only on success.
using PixelBuffer = std::unique_ptr<std::uint8_t, FreePixels>;

// width x height; 0 when either is 0 or below.
inline std::uint64_t pixel_count(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

// A buffer of `count` bytes, zeroed when asked; none when `count` is 0 or the heap refuses.
PixelBuffer allocate_pixels(std::uint64_t count, bool zeroed);

} // namespace brix
