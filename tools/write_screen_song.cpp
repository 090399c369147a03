// Writes the playing-screen test song (tests/support/screen_song.h) as an XM file.
// Usage: write_screen_song OUT.xm
#include <cstdio>

#include "support/screen_song.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_screen_song OUT.xm\n");
        return 2;
    }
    std::vector<std::uint8_t> bytes = xm::build(testing_support::screen_song());
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
