#include "song_parts.h"

#include <cmath>
#include <numbers>

namespace behaviour {

xm::Sample tone(bool is_16bit, int period) {
    xm::Sample s;
    const int amplitude = is_16bit ? 24000 : 96;
    for (int k = 0; k < 256; ++k)
        s.values.push_back(
            static_cast<int>(std::lround(amplitude * std::sin(2 * std::numbers::pi * k / period))));
    s.is_16bit = is_16bit;
    s.loop = xm::forward;
    s.loop_start = 0;
    s.loop_length = is_16bit ? 512 : 256;
    return s;
}

xm::Sample fading_tone(bool is_16bit, int length) {
    xm::Sample s;
    const int amplitude = is_16bit ? 24000 : 100;
    for (int k = 0; k < length; ++k)
        s.values.push_back(static_cast<int>(std::lround(amplitude * (1.0 - double(k) / length) *
                                                        std::sin(2 * std::numbers::pi * k / 16))));
    s.is_16bit = is_16bit;
    return s;
}

xm::Song line(int rows, xm::Instrument instrument) {
    xm::Song song;
    song.name = "behaviour";
    song.tracker_name = "FastTracker v2.00";
    song.channels = 2;
    song.orders = {0};
    song.patterns = {xm::Pattern::blank(static_cast<std::size_t>(rows))};
    song.instruments = {instrument};
    return song;
}

void put(xm::Song& song, int row, xm::Entry e, int channel, int pattern) {
    xm::Row& r =
        song.patterns[static_cast<std::size_t>(pattern)].rows[static_cast<std::size_t>(row)];
    if (r.size() <= static_cast<std::size_t>(channel))
        r.resize(static_cast<std::size_t>(channel) + 1);
    r[static_cast<std::size_t>(channel)] = e;
}

void effect_rows(xm::Song& song, int first, int last, std::uint8_t effect, std::uint8_t param) {
    for (int r = first; r <= last; ++r) put(song, r, {0, 0, 0, effect, param});
}

std::uint8_t row_note(int n) {
    return static_cast<std::uint8_t>(C4 + n % 24);
}

xm::Song with_notes_per_row(int patterns, int rows) {
    xm::Song song = line(rows);
    song.patterns.assign(static_cast<std::size_t>(patterns),
                         xm::Pattern::blank(static_cast<std::size_t>(rows)));
    for (int p = 0; p < patterns; ++p)
        for (int r = 0; r < rows; ++r) put(song, r, {row_note(p * rows + r), 1}, 0, p);
    return song;
}

xm::Instrument enveloped(xm::Envelope volume, std::uint16_t fadeout) {
    xm::Instrument in = xm::instrument_with({tone()});
    in.volume_envelope = volume;
    in.fadeout = fadeout;
    return in;
}

} // namespace behaviour
