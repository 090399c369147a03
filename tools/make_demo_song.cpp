// Writes the demo song (described in tests/support/demo_song.cpp) as an XM file.
//
// Usage: make_demo_song OUT.xm
#include <cstdio>
#include <fstream>

#include "support/demo_song.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.xm\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> bytes = xm::build(xm::demo_song());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
