// ByteRun1, the run-length code of IFF pictures: a control byte 0 to 127 copies the next 1 to 128
// bytes, -1 to -127 repeats the next byte 2 to 128 times, -128 does nothing. Rows are compressed
// one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/readers/byte_source.h"

namespace brix {

// Unpacks one stored row of `row_size` bytes and gives false when the input ends inside it. The
// first `keep` bytes go to `out` (at most `row_size`), the rest are dropped. A run that reaches
// past the end of the row is read whole and its surplus dropped, so the next row starts where
// the encoder meant it to.
bool byterun1_unpack_row(ByteSource& in, std::uint8_t* out, std::size_t row_size, std::size_t keep);

} // namespace brix
