#include "converter/readers/byterun1.h"

#include <algorithm>
#include <cstring>

namespace brix {

bool byterun1_unpack_row(ByteSource& in, std::uint8_t* out, std::size_t row_size,
                         std::size_t keep) {
    keep = std::min(keep, row_size);
    std::size_t done = 0;
    while (done < row_size) {
        int control = in.get();
        if (control < 0) return false;
        if (control == 0x80) continue; // -128: no operation
        // Of the run's bytes, those that still fall inside the kept part of the row.
        std::size_t kept_room = done < keep ? keep - done : 0;
        if (control < 0x80) {
            std::size_t count = static_cast<std::size_t>(control) + 1;
            std::size_t take = std::min(count, kept_room);
            if (!in.read_exact(out + done, take)) return false;
            if (in.skip(count - take) != count - take) return false;
            done += count;
        } else {
            std::size_t count = 257 - static_cast<std::size_t>(control); // 1 - (control - 256)
            int value = in.get();
            if (value < 0) return false;
            std::memset(out + done, value, std::min(count, kept_room));
            done += count;
        }
    }
    return true;
}

} // namespace brix
