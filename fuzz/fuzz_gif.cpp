// libFuzzer target: the GIF reader on arbitrary bytes.
#include <cstdlib>

#include "converter/readers/pixel_buffer.h"
#include "fuzz/reader_fuzzer.h"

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
    return fuzz_reader(brix::decode_gif, data, size);
}
