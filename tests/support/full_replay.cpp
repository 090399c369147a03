#include "support/full_replay.h"

namespace testing_support {

void FullReplaySong::TearDown() {
    ReplaySong::TearDown();
}

void FullReplaySong::load(const xm::Song& song) {
    ReplaySong::load(song);
    prepare_song();
    log().clear();
}

void FullReplaySong::tick() {
    replay_tick();
}

void FullReplaySong::ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
}

void FullReplaySong::rows(int n) {
    ticks(n * song.speed);
}

pc::Gf1VoiceState FullReplaySong::voice_of(int c) {
    return card().voice(voice_of_channel(c));
}

int FullReplaySong::level_target(const pc::Gf1VoiceState& v) {
    const bool running = (v.ramp_control & 0x03) == 0;
    if (!running) return v.volume >> 4;
    return ((v.ramp_control & 0x40) ? v.ramp_start : v.ramp_end) << 4;
}

xm::Song full_song(std::vector<xm::Row> rows, std::uint16_t channels, std::uint16_t speed) {
    xm::Song song = song_of(std::move(rows), channels);
    song.tempo = speed;
    return song;
}

} // namespace testing_support
