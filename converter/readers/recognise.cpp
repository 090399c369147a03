// The reader an input calls for by its first bytes, for inputs whose name says nothing (standard
// input, a pipe). GIF, IFF and PNG carry signatures; PCX a marker byte and a run-length code; TGA
// nothing, so a header that holds together is taken as one, last.
#include <cstring>

#include "converter/readers/readers.h"

namespace brix {

int recognise_format(ByteSource& in) {
    std::uint8_t head[18] = {};
    const std::size_t got = in.read(head, sizeof head);
    in.seek(0);
    if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return 0;
    if (got >= 12 && std::memcmp(head, "FORM", 4) == 0 &&
        (std::memcmp(head + 8, "ILBM", 4) == 0 || std::memcmp(head + 8, "PBM ", 4) == 0))
        return 1;
    if (got >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return 4;
    if (got >= 4 && head[0] == 0x0A && head[1] <= 5 && head[2] == 1 &&
        (head[3] == 1 || head[3] == 2 || head[3] == 4 || head[3] == 8))
        return 2;
    const std::uint8_t depth = head[16];
    if (got == sizeof head && head[1] <= 1 && head[2] <= 2 &&
        (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32))
        return 3;
    return -1;
}

} // namespace brix
