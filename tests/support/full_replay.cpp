#include "support/full_replay.h"

#include "pc/dos.h"
#include "player/clock/timer.h"
#include "player/full/full_player.h"
#include "player/full/voice_step.h"

namespace testing_support {

void FullReplay::TearDown() {
    if (dos::get_vector(korvan::user_tick_vector) == &korvan::full::full_timer_rtn)
        korvan::reset_timer();
    korvan::full::song_over = 0; // for the tests of the standard replay that follow
    ReplaySong::TearDown();
}

void FullReplay::load(const xm::Song& song) {
    ReplaySong::load(song);
    korvan::full::prepare_song();
    log().clear();
}

void FullReplay::tick() {
    korvan::full::replay_tick();
}

void FullReplay::ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
}

void FullReplay::rows(int n) {
    ticks(n * korvan::full::song.speed);
}

pc::Gf1VoiceState FullReplay::voice_of(int c) {
    return card().voice(korvan::full::voice_of_channel(c));
}

int FullReplay::level_target(const pc::Gf1VoiceState& v) {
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
