/*
 * Alternates two steps until the request is met: pay out what is pending of the current run, then
 * read codes until a new run starts.
 */
#include "converter/readers/pcx_rle.h"

#include <algorithm>
#include <cstring>

namespace brix {

bool PcxRunDecoder::unpack(ByteSource& in, std::uint8_t* out, std::size_t count) {
    for (;;) {
        std::size_t n = std::min(pending_, count);
        if (out) {
            std::memset(out, value_, n);
            out += n;
        }
        pending_ -= n;
        count -= n;
        // A request of 0 bytes ends here, so the countdown below cannot wrap.
        if (count == 0) return true;
        // Single pixels are the common case; take them in a tight loop.
        int b = in.get();
        if (b < 0) return false;
        while (b < 0xC0) {
            if (out) *out++ = static_cast<std::uint8_t>(b);
            if (--count == 0) return true;
            b = in.get();
            if (b < 0) return false;
        }
        int value = in.get();
        if (value < 0) return false;
        value_ = static_cast<std::uint8_t>(value);
        // 0xC5 gives 5; 0xC0 gives an empty run.
        pending_ = static_cast<std::size_t>(b - 0xC0);
    }
}

} // namespace brix
