// libFuzzer target: the LBM reader on arbitrary bytes, seeded with planar (ILBM) pictures.
#include "fuzz/reader_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_reader(brix::decode_lbm, data, size);
}
