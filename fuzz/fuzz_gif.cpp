// libFuzzer target: the GIF reader on arbitrary bytes. It must end, stay inside its buffers
// and hand out a whole picture or nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "converter/readers/pixel_buffer.h"
#include "converter/readers/readers.h"

// A GIF of a few bytes may rightly declare 65535 x 65535 pixels (a data stream that stops early
// leaves the rest 0). Such buffers cost the sanitizer seconds of bookkeeping each, so this target
// brings its own allocator, which refuses more than 64 M pixels: the fuzzer spends its time in
// the decoder. The linker takes this definition instead of the library's.
brix::PixelBuffer brix::allocate_pixels(std::uint64_t count, bool zeroed) {
    if (count == 0 || count > (std::uint64_t{1} << 26)) return nullptr;
    void* p = zeroed ? std::calloc(count, 1) : std::malloc(count);
    return PixelBuffer(static_cast<std::uint8_t*>(p));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brix::ByteSource in(data, size);
    std::uint8_t* pixels = nullptr;
    std::uint8_t palette[768] = {};
    std::int32_t width = 0, height = 0;
    int result = brix::decode_gif(in, &pixels, palette, &width, &height);
    if (result == 1 && pixels) {
        // Touch the first and the last pixel, so a short buffer shows.
        std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        volatile std::uint8_t edge = pixels[0] ^ pixels[count - 1];
        (void)edge;
    }
    if (result != 1 && pixels) std::abort(); // a failure hands out no buffer
    std::free(pixels);
    return 0;
}
