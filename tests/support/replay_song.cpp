#include "support/replay_song.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "player/replay/pitch.h"

namespace testing_support {

using namespace korvan;

void ReplaySong::SetUp() {
    CardDriver::SetUp();
    Break_The_Pattern = 0;
    row_changed = 0;
}

void ReplaySong::TearDown() {
    CardDriver::TearDown();
}

void ReplaySong::load(const xm::Song& song) {
    // As the player starts: placeholders, clear channels, then the file.
    clear_song();
    xm::TempFile module_file(xm::build(song));
    load_module(module_file.path().c_str());
    set_song_tempo();
    log().clear();
}

void ReplaySong::read_row() {
    Actual_Tick = 0;
    process_patternrow();
}

void ReplaySong::play_ticks() {
    for (int tick = 0; tick <= Speed; ++tick) {
        Actual_Tick = static_cast<std::int16_t>(tick);
        for (word i = 0; i < xmh.num_channels; ++i) process_effects(i);
    }
    Actual_Tick = 0;
}

void ReplaySong::play_row() {
    read_row();
    play_ticks();
}

int ReplaySong::volume_index(int voice) {
    std::uint16_t register_value = card().voice(voice).volume;
    for (int index = 0; index < 128; ++index)
        if (((_gf1_volumes[index * 4] * Mastervolume) >> 4) == register_value) return index;
    return -1;
}

std::uint8_t ReplaySong::ramp_end_for(int index) {
    return static_cast<std::uint8_t>((_gf1_volumes[index * 4] * Mastervolume / 255) >> 4);
}

std::uint16_t ReplaySong::frequency_control(std::int32_t period) {
    return static_cast<std::uint16_t>(std::min<dword>(dword(GetFreq2(period)) / 18, 0xFFFF));
}

xm::Sample looped_sample(std::uint8_t volume) {
    xm::Sample s;
    s.values = std::vector<int>(32, 0);
    for (int i = 0; i < 32; ++i) s.values[i] = (i * 8) - 128;
    s.loop = xm::forward;
    s.loop_start = 8;
    s.loop_length = 16;
    s.volume = volume;
    return s;
}

xm::Instrument plain_instrument(std::uint8_t volume) {
    xm::Instrument in;
    in.samples.push_back(looped_sample(volume));
    return in;
}

xm::Song song_of(std::vector<xm::Row> rows, std::uint16_t channels) {
    xm::Song song;
    song.channels = channels;
    song.orders = {0};
    xm::Pattern p;
    p.rows = std::move(rows);
    song.patterns = {p};
    song.instruments = {plain_instrument()};
    return song;
}

int voice_control_writes(const std::vector<pc::PortAccess>& record, std::uint8_t value) {
    int count = 0;
    for (std::size_t k = 1; k < record.size(); ++k) {
        const pc::PortAccess& select = record[k - 1];
        const pc::PortAccess& write = record[k];
        if (select.port == 0x323 && select.value == 0x00 && write.port == 0x325 &&
            write.direction == pc::PortDirection::Out && write.value == value)
            ++count;
    }
    return count;
}

} // namespace testing_support
