#include "converter/readers/pixel_buffer.h"

#include <limits>

namespace brix {

PixelBuffer allocate_pixels(std::uint64_t count, bool zeroed) {
    if (count == 0 || count > std::numeric_limits<std::size_t>::max()) return nullptr;
    auto size = static_cast<std::size_t>(count);
    void* p = zeroed ? std::calloc(size, 1) : std::malloc(size);
    return PixelBuffer(static_cast<std::uint8_t*>(p));
}

} // namespace brix
