// libFuzzer target: the TGA reader on arbitrary bytes, as a palette picture and in true colour.
#include "fuzz/reader_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_reader(brix::decode_tga, data, size);
    return fuzz_rgb_reader(brix::decode_tga_rgb, data, size);
}
