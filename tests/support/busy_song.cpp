#include "support/busy_song.h"

#include <cmath>

namespace xm {

Song busy_song(std::uint8_t channels) {
    Song song;
    song.channels = channels;
    song.name = "busy";
    Pattern p = Pattern::blank(64);
    for (std::size_t r = 0; r < 64; ++r) {
        for (std::uint8_t c = 0; c < channels; ++c) {
            Entry e;
            if (r % 4 == 0) {
                e.note = static_cast<std::uint8_t>(25 + (c * 7 + r) % 60);
                e.instrument = static_cast<std::uint8_t>(1 + c % 4);
                e.volume = 0x30;
            } else {
                e.effect = (r + c) % 2 ? 0x04 : 0x0A; // vibrato or a volume slide
                e.param = (r + c) % 2 ? 0x46 : 0x01;
            }
            p.rows[r].push_back(e);
        }
    }
    song.patterns = {p};
    song.orders = std::vector<std::uint8_t>(8, 0);
    for (int k = 0; k < 4; ++k) {
        Instrument in;
        Sample s;
        s.is_16bit = k % 2 == 1;
        int length = 1024 << k;
        for (int i = 0; i < length; ++i) {
            double v = std::sin(2 * M_PI * i * (k + 1) * 8 / length) * 0.7 +
                       std::sin(2 * M_PI * i * 37 / length) * 0.2;
            s.values.push_back(static_cast<int>(v * (s.is_16bit ? 32767 : 127)));
        }
        s.loop = k < 2 ? forward : ping_pong;
        s.loop_start = 0;
        s.loop_length = static_cast<std::uint32_t>(length * (s.is_16bit ? 2 : 1));
        in.samples.push_back(s);
        song.instruments.push_back(in);
    }
    return song;
}

} // namespace xm
