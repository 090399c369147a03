#include "support/screen_cells.h"

#include <cstring>

#include "pc/dos.h"
#include "player/replay/channel.h"
#include "player/song/xm_records.h"

namespace testing_support {

std::uint8_t char_at(int x, int y) {
    return dos::video_memory()[(y * 80 + x) * 2];
}
std::uint8_t attr_at(int x, int y) {
    return dos::video_memory()[(y * 80 + x) * 2 + 1];
}
std::string text_at(int x, int y, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>(char_at(x + i, y));
    return out;
}

void stage_song_header(const char* name, int channels) {
    using namespace korvan;
    std::memset(&xmh, 0, sizeof xmh);
    std::strncpy(xmh.module_name, name, sizeof xmh.module_name - 1);
    xmh.num_channels = static_cast<word>(channels);
    Init_Channels();
}

} // namespace testing_support
