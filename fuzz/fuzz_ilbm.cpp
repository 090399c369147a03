// libFuzzer target: the LBM reader on arbitrary bytes, seeded with planar (ILBM) pictures: as a
// palette picture and in true colour (24 and 32 planes, hold-and-modify).
#include "fuzz/reader_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_reader(brix::decode_lbm, data, size);
    return fuzz_rgb_reader(brix::decode_lbm_rgb, data, size);
}
