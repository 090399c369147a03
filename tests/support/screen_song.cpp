#include "support/screen_song.h"

namespace testing_support {

namespace {

// One looped sawtooth that every note plays.
xm::Instrument saw_instrument() {
    xm::Sample saw;
    for (int i = 0; i < 32; ++i) saw.values.push_back(8 * i - 128);
    saw.loop = xm::forward;
    saw.loop_length = 32;
    xm::Instrument instrument;
    instrument.samples.push_back(saw);
    return instrument;
}

} // namespace

xm::Song screen_song() {
    constexpr int channels = 5;
    xm::Song song;
    song.name = "screen test song";
    song.channels = channels;
    song.orders = {0, 1, 2, 1};
    for (int p = 0; p < 3; ++p) {
        xm::Pattern pattern = xm::Pattern::blank(64);
        for (int r = 0; r < 64; r += 2) {
            pattern.rows[r].resize(channels);
            for (int c = 0; c < channels; ++c) {
                if ((r / 2 + c + p) % 3 == 0) continue;
                auto note = static_cast<std::uint8_t>(xm::note("C-4") + 3 * c + p);
                auto volume = static_cast<std::uint8_t>(0x10 + 16 + (3 * r + 7 * c) % 49);
                pattern.rows[r][c] = {note, 1, volume};
            }
        }
        song.patterns.push_back(pattern);
    }
    song.instruments = {saw_instrument()};
    return song;
}

} // namespace testing_support
