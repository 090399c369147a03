// libFuzzer target: the TGA reader on arbitrary bytes.
#include "fuzz/reader_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz_reader(brix::decode_tga, data, size);
}
