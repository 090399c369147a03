// The run-length code of PCX: a byte below 0xC0 is one pixel; a byte 0xC0 + n repeats the byte
// after it n times (0 to 63). The decoded bytes form one stream: runs go on across scan lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/readers/byte_source.h"

namespace brix {

class PcxRunDecoder {
public:
    // The next `count` bytes of the stream go to `out`, or are dropped when `out` is none. Gives
    // false when the input ends first. What is left of a run carries over to the next call.
    bool unpack(ByteSource& in, std::uint8_t* out, std::size_t count);

private:
    std::uint8_t value_ = 0;
    std::size_t pending_ = 0; // bytes of the current run still to come
};

} // namespace brix
