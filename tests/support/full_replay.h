// Test fixture for the full replay: a song from the fixture builder loaded as the player loads it,
// then played tick by tick as its clock plays it, with the channel records and the card's voices
// to look at.
#pragma once

#include <cstdint>
#include <vector>

#include "player/full/full_state.h"
#include "support/replay_song.h"

namespace testing_support {

class FullReplaySong : public ReplaySong {
protected:
    void TearDown() override;

    // Loads the song and readies the full replay at its first position; the bus record cleared.
    void load(const xm::Song& song);
    // One tick: the first reads row 0, as at the song's start.
    void tick();
    void ticks(int n);
    // The ticks of `rows` rows at the song's current speed.
    void rows(int n);

    korvan::full::FullChannel& channel(int c) { return channels[c]; }
    // The card's voice that plays channel c.
    pc::Gf1VoiceState voice_of(int c);
    // Where the voice's volume goes: the end of a running ramp, else its current volume (12-bit).
    static int level_target(const pc::Gf1VoiceState& v);
};

// A song of these rows on `channels` channels with instrument 1 plain_instrument(), at `speed`
// ticks a row.
xm::Song full_song(std::vector<xm::Row> rows, std::uint16_t channels = 1, std::uint16_t speed = 6);

} // namespace testing_support
